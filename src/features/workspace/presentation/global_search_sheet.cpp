/*
 * Covers the window with a dimmed sheet whose bottom panel searches a project and opens the chosen
 * hit. The button starts runSearch, which awaits the launcher and passes the result to showHits; a
 * click on a row goes to openHit, which closes the sheet before it selects the asset or reports a
 * faction. m_closing marks a sheet that is dismissed but not yet deleted, so late results are
 * dropped and closed() is sent once. showGlobalSearchSheet wraps this in a task that ends on that
 * signal.
 */
#include "features/workspace/presentation/global_search_sheet.h"

#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/projects/presentation/project_notice.h"
#include "features/workspace/application/global_search_launcher.h"
#include "project_store/selection/selection_controller.h"
#include "shared/widgets/retire_widget.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kPadding = 16;
// Used both as the rows' fixed height and in place() to work out the list height, so the two
// cannot drift apart.
constexpr int kHitHeight = 56;

QString hitIcon(const GlobalSearchHit& hit) {
  // A hit without an asset type is the one openHit hands to the faction callback.
  if (!hit.assetType) return QStringLiteral("workspace_flag");
  switch (*hit.assetType) {
    case AssetType::character: return QStringLiteral("workspace_person_outline");
    case AssetType::environment: return QStringLiteral("workspace_public");
    case AssetType::story: return QStringLiteral("workspace_auto_stories");
    default: return QStringLiteral("workspace_category");
  }
}

// One hit: its icon, the name and, below it, the kind.
class HitRow final : public QToolButton {
 public:
  HitRow(const GlobalSearchHit& hit, QWidget* parent) : QToolButton(parent), m_hit(hit) {
    setObjectName(QStringLiteral("global-search-hit-") + hit.id);
    setAutoRaise(true);
    setFixedHeight(kHitHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The row paints its own text and sets none on the button, so assistive tools need the name
    // from here.
    setAccessibleName(hit.name);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) painter.fillRect(rect(), withAlpha(palette.textPrimary, 0.06));
    const QPixmap icon = ZelkIcons::pixmap(hitIcon(m_hit), 24, palette.textSecondary, paintPixelRatio(painter));
    painter.drawPixmap(QPoint(kPadding, (height() - 24) / 2), icon);
    // The text starts at 16 + 24 + 16 = 56. In a row 400 wide and 56 high it gets 328 by 40, the
    // name in the upper 20 pixels and the kind in the lower.
    const int textLeft = kPadding + 24 + 16;
    const QRect text(textLeft, 8, width() - textLeft - kPadding, height() - 16);
    QFont title = font();
    title.setPixelSize(15);
    painter.setFont(title);
    painter.setPen(palette.textPrimary);
    const QFontMetrics titleMetrics(title);
    painter.drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2),
                     Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(m_hit.name, Qt::ElideRight, text.width()));
    QFont subtitle = font();
    subtitle.setPixelSize(13);
    painter.setFont(subtitle);
    painter.setPen(palette.textMuted);
    painter.drawText(QRect(text.left(), text.center().y(), text.width(), text.height() / 2),
                     Qt::AlignLeft | Qt::AlignVCenter, m_hit.kind);
  }

 private:
  GlobalSearchHit m_hit;
};

}  // namespace

// The window must not be null: it becomes the parent, gives the geometry and is watched for
// resizing. The sheet shows itself here and later deletes itself, so the caller does not own it.
GlobalSearchSheet::GlobalSearchSheet(ProviderContainer& providers, std::shared_ptr<GlobalSearchLauncher> launcher,
                                     GlobalSearchFactionChosen onFaction, std::optional<QString> projectId,
                                     QWidget* window)
    : QWidget(window),
      m_providers(providers),
      m_launcher(std::move(launcher)),
      m_onFaction(std::move(onFaction)),
      m_projectId(std::move(projectId)),
      m_panel(new QWidget(this)),
      m_title(new QLabel(kTitle, m_panel)),
      m_field(new QLineEdit(m_panel)),
      m_searchButton(new QPushButton(kSearch, m_panel)),
      m_scroll(new QScrollArea(m_panel)),
      m_list(new QWidget),
      m_listLayout(new QVBoxLayout(m_list)),
      m_prompt(new QLabel(kPrompt, m_panel)) {
  setObjectName(QStringLiteral("global-search-sheet"));
  setAttribute(Qt::WA_DeleteOnClose);
  m_panel->setObjectName(QStringLiteral("global-search-sheet-panel"));
  m_panel->setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(m_panel, QStringLiteral("panel"));

  auto* column = new QVBoxLayout(m_panel);
  column->setContentsMargins(kPadding, kPadding, kPadding, 0);
  column->setSpacing(0);
  m_title->setObjectName(QStringLiteral("global-search-title"));
  m_title->setWordWrap(true);
  setTextRole(m_title, ZelkTextRole::titleLarge);
  column->addWidget(m_title);
  column->addSpacing(12);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  m_field->setObjectName(QStringLiteral("global-search-field"));
  m_field->setPlaceholderText(kHint);
  m_field->addAction(ZelkIcons::icon(QStringLiteral("workspace_search"), ZelkThemeContext::palette().textMuted, 20),
                     QLineEdit::LeadingPosition);
  row->addWidget(m_field, 1);
  m_searchButton->setObjectName(QStringLiteral("global-search-button"));
  setButtonVariant(m_searchButton, QStringLiteral("filled"));
  m_searchButton->setAutoDefault(false);
  connect(m_searchButton, &QPushButton::clicked, this, [this] { search(); });
  row->addWidget(m_searchButton);
  column->addLayout(row);
  column->addSpacing(8);

  m_list->setObjectName(QStringLiteral("global-search-hits"));
  m_listLayout->setContentsMargins(0, 0, 0, 0);
  m_listLayout->setSpacing(0);
  // m_list was made without a parent; the scroll area takes ownership here.
  m_scroll->setWidget(m_list);
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->viewport()->setAutoFillBackground(false);
  m_list->setAutoFillBackground(false);
  // Until there are hits the prompt stands in its place; showHits swaps the two.
  m_scroll->hide();
  column->addWidget(m_scroll, 1);
  m_prompt->setObjectName(QStringLiteral("global-search-prompt"));
  m_prompt->setContentsMargins(12, 12, 12, 12);
  m_prompt->setWordWrap(true);
  setTextRole(m_prompt, ZelkTextRole::bodyMedium);
  column->addWidget(m_prompt);
  column->addSpacing(8);

  // The sheet is in no layout of the window, so it learns of a new window size through this
  // filter.
  window->installEventFilter(this);
  setGeometry(window->rect());
  place();
  raise();
  show();
  m_field->setFocus(Qt::PopupFocusReason);
}

GlobalSearchSheet::~GlobalSearchSheet() {
  // A search still running finds the sheet gone and changes nothing.
  if (m_launcher) m_launcher->cancel();
  // Covers a sheet destroyed without dismiss(), for example along with its window; otherwise the
  // task in showGlobalSearchSheet would keep waiting.
  if (!m_closing) Q_EMIT closed();
}

// Sets the flag before it emits, so a second call from a handler of closed() returns at once.
// Deletion is deferred because the callers are event handlers of the sheet or of one of its rows.
void GlobalSearchSheet::dismiss() {
  if (m_closing) return;
  m_closing = true;
  hide();
  Q_EMIT closed();
  deleteLater();
}

// Without a launcher the button does nothing. With no project the launcher receives an empty
// project id.
void GlobalSearchSheet::search() {
  if (!m_launcher) return;
  // Plain launch: it shows its own failure notice before passing the error on.
  async::launch(runSearch(QPointer<GlobalSearchSheet>(this), m_launcher, m_field->text(),
                          m_projectId.value_or(QString())));
}

// Takes its arguments by value because it goes on after search() has returned. The shared pointer
// keeps the launcher alive, while the QPointer lets the sheet go and turns null when it does.
QCoro::Task<void> GlobalSearchSheet::runSearch(QPointer<GlobalSearchSheet> self,
                                               std::shared_ptr<GlobalSearchLauncher> launcher, QString query,
                                               QString projectId) {
  QList<GlobalSearchHit> hits;
  try {
    hits = co_await launcher->search(std::move(query), std::move(projectId));
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // The hits shown stay; the user is told, and crash diagnostics still
    // hear of it.
    if (self && !self->m_closing) showProjectFailure(self->parentWidget(), QStringLiteral("Search failed: "), error);
    std::rethrow_exception(error);
  }
  // Both tests are needed: the QPointer notices a deleted sheet, m_closing one that is hidden and
  // still waiting for deletion.
  if (self && !self->m_closing) self->showHits(std::move(hits));
}

void GlobalSearchSheet::showHits(QList<GlobalSearchHit> hits) {
  m_hits = std::move(hits);
  // takeAt() gives null once the layout is empty. A layout item does not own its widget, so the
  // two are disposed of separately.
  while (QLayoutItem* item = m_listLayout->takeAt(0)) {
    retireWidget(item->widget());
    delete item;
  }
  for (const GlobalSearchHit& hit : m_hits) {
    auto* row = new HitRow(hit, m_list);
    // Captures a copy of the hit, since the next search replaces m_hits.
    connect(row, &QToolButton::clicked, this, [this, hit] { openHit(hit); });
    m_listLayout->addWidget(row);
  }
  m_scroll->setVisible(!m_hits.isEmpty());
  m_prompt->setVisible(m_hits.isEmpty());
  // The content height has changed with the number of hits, so the panel must be sized again.
  place();
}

void GlobalSearchSheet::openHit(const GlobalSearchHit& hit) {
  // Read once, after the sheet is gone: choosing may open another screen.
  ProviderContainer& providers = m_providers;
  const GlobalSearchFactionChosen onFaction = m_onFaction;
  const std::optional<QString> projectId = m_projectId;
  // hit refers to the copy held by the clicked row's connection. It can still be read below
  // because dismiss() only schedules the deletion.
  dismiss();
  if (!hit.assetType) {
    if (onFaction) onFaction(hit.id, hit.name);
    return;
  }
  // Carries the project the sheet was opened for, not one that may have been opened since.
  providers.notifier(selectionProvider)->select(SelectionModel{hit.id, *hit.assetType, projectId});
}

// Sizes the sheet to the window and the panel to its content, anchored at the bottom. Runs after
// each window resize and each new set of hits.
void GlobalSearchSheet::place() {
  QWidget* window = parentWidget();
  if (window == nullptr) return;
  setGeometry(window->rect());
  // As tall as its content, at most the whole window; the list scrolls.
  const int inner = std::max(0, width() - 2 * kPadding);
  const int content = m_hits.isEmpty() ? m_prompt->heightForWidth(inner) : int(m_hits.size()) * kHitHeight;
  const int row = std::max(m_field->sizeHint().height(), m_searchButton->sizeHint().height());
  // The 12, 8 and 8 repeat the spacings added in the constructor and must change with them. With a
  // title of 28, a field row of 32 and 3 hits this is 16 + 28 + 12 + 32 + 8 + 168 + 8 = 272.
  const int wanted = kPadding + m_title->heightForWidth(inner) + 12 + row + 8 + content + 8;
  // Twenty hits would want 1224 with the same title and field row; in a window 800 high the panel
  // stops at 800 and the list scrolls within it.
  const int panelHeight = std::min(height(), wanted);
  m_panel->setGeometry(0, height() - panelHeight, width(), panelHeight);
}

bool GlobalSearchSheet::eventFilter(QObject* watched, QEvent* event) {
  // Only reacts; the event is passed on, so the window still handles its own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void GlobalSearchSheet::mousePressEvent(QMouseEvent* event) {
  // A press on the scrim closes the sheet; one on the panel's own space
  // (which the panel passes on) does not.
  if (m_panel->geometry().contains(event->position().toPoint())) return;
  dismiss();
}

// Swallows Enter by returning before the base class, which would ignore the key and let it travel
// to the window. Other keys do take that path.
void GlobalSearchSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    return;
  }
  // Enter does not search: only "Cari" does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QWidget::keyPressEvent(event);
}

void GlobalSearchSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Black at 82 of 255, about a third opaque, so the window stays visible behind the panel.
  painter.fillRect(rect(), QColor(0, 0, 0, 0x52));
}

// Opens the sheet over the window of context and finishes when the sheet closes, whichever way
// that happens. context is read only before the await, so it may go away while the sheet is open.
QCoro::Task<void> showGlobalSearchSheet(QWidget* context, ProviderContainer& providers,
                                        std::shared_ptr<GlobalSearchLauncher> launcher,
                                        GlobalSearchFactionChosen onFaction, std::optional<QString> projectId) {
  Completer<void> closed;
  auto* sheet = new GlobalSearchSheet(providers, std::move(launcher), std::move(onFaction), std::move(projectId),
                                      context->window());
  QObject::connect(sheet, &GlobalSearchSheet::closed, sheet, [closed]() mutable {
    // A completer is completed once; the check keeps a repeated signal harmless.
    if (!closed.isCompleted()) closed.complete();
  });
  co_await closed.future();
}

}  // namespace zelk
