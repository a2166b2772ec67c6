/*
 * Lays out the library page and keeps its grid in step with the list, the filters and the width.
 * Search text and type both lead to refilter(), which hands one combined filter to the model and
 * swaps the grid for the empty label when no row passes. Width changes run through updateCompact()
 * and updateTiles(), which size the grid's cells. Import and "set primary" are functions handed in
 * by the caller; their tasks are launched from here, and an import's outcome comes back as a
 * notice if the screen is still there and visible.
 */
#include "features/references/presentation/reference_library_screen.h"

#include "core/async/launch_action.h"
#include "core/errors.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/references/domain/reference_filter.h"
#include "features/references/presentation/reference_card_delegate.h"
#include "features/references/presentation/reference_import_dialog.h"
#include "features/references/presentation/reference_list_model.h"
#include "shared/widgets/wrap_layout.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zelk {

namespace {

// Serves as the side and top margin and as the gap beside the filter card. updateCompact()
// subtracts it twice, so the two must change together.
constexpr int kBodyPadding = 16;

// Wraps an exception in a task, so that it surfaces where the task is awaited; a null pointer
// gives a task that simply completes.
QCoro::Task<void> failedWith(std::exception_ptr error) {
  if (error) std::rethrow_exception(error);
  co_return;
}

QWidget* makeFilterCard() {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("reference-filter-card"));
  setSurfaceRole(card, QStringLiteral("surface"));
  card->setFixedWidth(ReferenceLibraryScreen::kFilterCardWidth);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(6);
  auto* heading = new QLabel(QStringLiteral("FILTER"));
  setTextRole(heading, ZelkTextRole::labelLarge);
  column->addWidget(heading);
  column->addSpacing(12);
  for (const char* line : {"Character", "Face", "Hair", "Body", "Wardrobe", "Weapon", "Environment", "Pose", "Style"}) {
    auto* label = new QLabel(QString::fromLatin1(line));
    setTextRole(label, ZelkTextRole::bodyMedium);
    column->addWidget(label);
  }
  // Takes up spare height, so the lines stay together at the top.
  column->addStretch(1);
  return card;
}

}  // namespace

// Adding the action to the bar's row also makes the bar its parent.
QWidget* makeReferenceLibraryAppBar(QWidget* action) {
  auto* bar = new ZelkAppBar(QStringLiteral("Reference Library"));
  bar->setObjectName(QStringLiteral("reference-library-app-bar"));
  if (action) {
    if (auto* row = qobject_cast<QHBoxLayout*>(bar->layout())) row->addWidget(action);
  }
  return bar;
}

ReferenceLibraryScreen::ReferenceLibraryScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("reference-library-screen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  m_importButton = new QToolButton;
  m_importButton->setObjectName(QStringLiteral("reference-import-button"));
  m_importButton->setToolTip(QStringLiteral("Import reference"));
  m_importButton->setAccessibleName(QStringLiteral("Import reference"));
  m_importButton->setAutoRaise(true);
  m_importButton->setIconSize(QSize(24, 24));
  // Stays off until setActions() brings an import action.
  m_importButton->setEnabled(false);
  // The icon is drawn in a palette colour, so it has to be made again whenever the theme changes.
  const auto paintIcon = [this] {
    m_importButton->setIcon(ZelkIcons::icon(QStringLiteral("references_upload"), ZelkThemeContext::palette().textPrimary));
  };
  paintIcon();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, paintIcon);
  connect(m_importButton, &QToolButton::clicked, this, [this] { openImportDialog(); });
  column->addWidget(makeReferenceLibraryAppBar(m_importButton));

  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(kBodyPadding, kBodyPadding, kBodyPadding, 0);
  row->setSpacing(kBodyPadding);
  m_filterCard = makeFilterCard();
  row->addWidget(m_filterCard, 0, Qt::AlignTop);

  auto* main = new QWidget;
  auto* mainColumn = new QVBoxLayout(main);
  mainColumn->setContentsMargins(0, 0, 0, 0);
  mainColumn->setSpacing(12);
  auto* filterBar = new QWidget;
  filterBar->setObjectName(QStringLiteral("reference-filter-bar"));
  auto* wrap = new WrapLayout(12, 8, filterBar);
  wrap->setContentsMargins(0, 0, 0, 0);
  m_search = new QLineEdit;
  m_search->setObjectName(QStringLiteral("reference-search"));
  m_search->setPlaceholderText(QStringLiteral("Search References..."));
  m_search->setAccessibleName(QStringLiteral("Search References..."));
  m_search->setClearButtonEnabled(true);
  auto* searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
  const auto paintSearchIcon = [searchIcon] {
    searchIcon->setIcon(ZelkIcons::icon(QStringLiteral("references_search"), ZelkThemeContext::palette().textMuted, 18));
  };
  paintSearchIcon();
  // The action itself is the connection's context, so the lambda cannot run after its captured
  // pointer is gone.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, searchIcon, paintSearchIcon);
  wrap->addWidget(m_search);
  m_typeFilter = new QComboBox;
  m_typeFilter->setObjectName(QStringLiteral("reference-type-filter"));
  m_typeFilter->setAccessibleName(QStringLiteral("All types"));
  // The item data is what refilter() reads: -1 means no type restriction, the other entries carry
  // their enum value.
  m_typeFilter->addItem(QStringLiteral("All types"), -1);
  for (ReferenceType type : kAllReferenceTypes) m_typeFilter->addItem(toText(type), static_cast<int>(type));
  wrap->addWidget(m_typeFilter);
  mainColumn->addWidget(filterBar);

  m_content = new QStackedWidget;
  m_empty = new QLabel(QStringLiteral("No references found"));
  m_empty->setObjectName(QStringLiteral("reference-empty"));
  m_empty->setAlignment(Qt::AlignCenter);
  setTextRole(m_empty, ZelkTextRole::bodyLarge);
  m_content->addWidget(m_empty);
  m_model = new ReferenceListModel(this);
  m_delegate = new ReferenceCardDelegate(this);
  m_grid = new QListView;
  m_grid->setObjectName(QStringLiteral("reference-grid"));
  m_grid->setViewMode(QListView::IconMode);
  m_grid->setMovement(QListView::Static);
  m_grid->setResizeMode(QListView::Adjust);
  m_grid->setUniformItemSizes(true);
  m_grid->setSelectionMode(QAbstractItemView::NoSelection);
  m_grid->setFrameShape(QFrame::NoFrame);
  m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_grid->setMouseTracking(true);
  m_grid->setModel(m_model);
  m_grid->setItemDelegate(m_delegate);
  // The cards stand on the page itself, not on a framed list.
  m_grid->setStyleSheet(QStringLiteral("QListView#reference-grid { background: transparent; border: none; }"));
  m_grid->viewport()->setAutoFillBackground(false);
  // The viewport also changes width when the scroll bar comes or goes, which the screen's own
  // resizeEvent() does not see.
  m_grid->viewport()->installEventFilter(this);
  m_content->addWidget(m_grid);
  mainColumn->addWidget(m_content, 1);
  row->addWidget(main, 1);
  column->addWidget(body, 1);

  // Connected only now because filling the combo box changes its current index from -1 to 0; an
  // earlier connection would run refilter() before the model and the pages exist.
  connect(m_search, &QLineEdit::textChanged, this, &ReferenceLibraryScreen::refilter);
  connect(m_typeFilter, &QComboBox::currentIndexChanged, this, &ReferenceLibraryScreen::refilter);
  connect(m_delegate, &ReferenceCardDelegate::setPrimaryRequested, this, &ReferenceLibraryScreen::runSetPrimary);
  refilter();
  updateCompact();
}

// The model shows every reference after a new list, so the current search and type have to be
// applied again.
void ReferenceLibraryScreen::setReferences(std::vector<ReferenceModel> references) {
  m_model->setReferences(std::move(references), static_cast<bool>(m_setPrimaryAction));
  refilter();
}

// Can come before or after setReferences(), since the model corrects the cards it already has. An
// empty function switches its feature off.
void ReferenceLibraryScreen::setActions(ImportAction importAction, SetPrimaryAction setPrimaryAction) {
  m_importAction = std::move(importAction);
  m_setPrimaryAction = std::move(setPrimaryAction);
  m_importButton->setEnabled(static_cast<bool>(m_importAction));
  m_model->setOffersSetPrimary(static_cast<bool>(m_setPrimaryAction));
}

QSize ReferenceLibraryScreen::tileSize() const { return m_grid->gridSize(); }

void ReferenceLibraryScreen::refilter() {
  const int typeIndex = m_typeFilter->currentData().toInt();
  const std::optional<ReferenceType> type =
      typeIndex < 0 ? std::nullopt : std::optional<ReferenceType>(static_cast<ReferenceType>(typeIndex));
  m_model->setFilter(ReferenceFilter(m_search->text(), type));
  // An empty list and a filter that nothing passes both end on the same label.
  m_content->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget*>(m_empty) : m_grid);
}

void ReferenceLibraryScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateCompact();
}

// Only watches the resize; the event still goes on to the viewport.
bool ReferenceLibraryScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid->viewport() && event->type() == QEvent::Resize) updateTiles();
  return QWidget::eventFilter(watched, event);
}

// Sets m_compact first, since updateTiles() picks its largest tile width by it. At 600 wide the
// card is hidden and the search field gets 600 - 32 = 568; at 100 it stops at 120. Exactly 700 is
// not compact.
void ReferenceLibraryScreen::updateCompact() {
  // The body is the whole width below the app bar.
  m_compact = width() < kCompactBelow;
  m_filterCard->setVisible(!m_compact);
  m_search->setFixedWidth(m_compact ? std::max(120, width() - 2 * kBodyPadding) : kSearchWidth);
  updateTiles();
}

void ReferenceLibraryScreen::updateTiles() {
  // The icon layout keeps room for a scroll bar that is not shown yet, and
  // wraps a row of cells exactly as wide as what is left.
  const int scrollBar =
      m_grid->verticalScrollBar()->isVisible() ? 0 : m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int available = std::max(1, m_grid->viewport()->width() - scrollBar - 1);
  const int largest = m_compact ? kCompactTileWidth : kTileWidth;
  // Rounds up so that no cell is wider than the largest tile. With 983 available and tiles of 240,
  // 983 / 240 gives 5 columns of 196, the 3 pixels left over staying empty.
  const int columns = std::max(1, static_cast<int>(std::ceil(double(available) / largest)));
  const QSize grid(available / columns, ReferenceCard::kHeight);
  // A new grid size lays the items out again, which may toggle the scroll bar and lead back here
  // through eventFilter(); an unchanged size ends that.
  if (grid != m_grid->gridSize()) m_grid->setGridSize(grid);
}

// The dialog's parent is the window, so it can outlive this screen; the handler therefore holds
// the screen through a QPointer.
ReferenceImportDialog* ReferenceLibraryScreen::openImportDialog() {
  if (!m_importAction) return nullptr;
  auto* dialog = new ReferenceImportDialog(window());
  const QPointer<ReferenceLibraryScreen> self(this);
  connect(dialog, &QDialog::finished, dialog, [self, dialog](int result) {
    // Deletion waits for the event loop, so the draft can still be read below.
    dialog->deleteLater();
    if (result != QDialog::Accepted || !dialog->draft() || !self || !self->isVisible()) return;
    self->runImport(*dialog->draft());
  });
  dialog->open();
  return dialog;
}

// Turns a throw from the action itself and a failure inside its task into the same thing, a failed
// task, so that reportImport() is the one place that words the notice.
void ReferenceLibraryScreen::runImport(const ReferenceImportDraft& draft) {
  if (!m_importAction) return;
  // An action may refuse at once (no project open); that is a failure too.
  QCoro::Task<void> import = failedWith(nullptr);
  try {
    import = m_importAction(draft);
  } catch (...) {
    import = failedWith(std::current_exception());
  }
  async::launchAction(this, QStringLiteral("Import"),
                      reportImport(QPointer<ReferenceLibraryScreen>(this), std::move(import)));
}

// Static, with the pointer and the task passed by value: the coroutine may resume after the screen
// was destroyed and must not lean on `this`.
QCoro::Task<void> ReferenceLibraryScreen::reportImport(QPointer<ReferenceLibraryScreen> screen,
                                                       QCoro::Task<void> import) {
  bool failed = false;
  QString failure;
  try {
    co_await std::move(import);
  } catch (const ZelkException& error) {
    failed = true;
    failure = error.userMessage();
  } catch (const std::exception& error) {
    failed = true;
    failure = QString::fromUtf8(error.what());
  }
  // Looked at after the await, because the screen may have been closed or hidden while the import
  // ran.
  if (!screen || !screen->isVisible()) co_return;
  screen->notify(failed ? QStringLiteral("Import failed: ") + failure : QStringLiteral("Reference imported"));
}

// The row counts the filtered rows, not the whole list, so it is resolved through the model and
// checked against the present row count.
void ReferenceLibraryScreen::runSetPrimary(int row) {
  if (!m_setPrimaryAction || row < 0 || row >= m_model->rowCount()) return;
  async::launchAction(this, QStringLiteral("Set primary"), m_setPrimaryAction(m_model->referenceAt(row)));
}

// Without a notice host the text is dropped silently.
void ReferenceLibraryScreen::notify(const QString& text) {
  if (NoticeHost* host = NoticeHost::of(this)) host->show(text, NoticeHost::kDefaultDuration);
}

}  // namespace zelk
