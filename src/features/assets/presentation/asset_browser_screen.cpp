/*
 * Shows the project's assets as a searchable, paged list with dialogs for detail and creation.
 * Rows arrive from projectAssetsProvider in startLoad, where a coroutine turns them into
 * searchable assets; replaceLive keeps the full set in m_live, refilter hands the passing ones to
 * the pager, and the pager's changed signal leads to showPage, which fills the model. Taps and
 * long presses are worked out in eventFilter. Coroutines hold the screen through a QPointer and
 * test it after a wait before touching it, and loads are numbered so that an overtaken one drops
 * its answer.
 */
#include "features/assets/presentation/asset_browser_screen.h"

#include "core/async/launch_action.h"
#include "core/async/release_on_worker.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/images/image_files.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/text_scale.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "design_system/loading_pages.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/assets/application/asset_library_reader.h"
#include "features/assets/application/asset_pagination_controller.h"
#include "features/assets/application/asset_providers.h"
#include "features/assets/application/asset_thumbnail_importer.h"
#include "features/assets/application/asset_view_preference_store.h"
#include "features/assets/application/project_assets_provider.h"
#include "features/assets/domain/asset_search_query.h"
#include "features/assets/presentation/asset_results_view.h"
#include "features/assets/presentation/isolated_asset_reference_card.h"
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "project_store/persistence/project_content_changes.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>

namespace zelk {

// The results list: icon mode lays grid tiles out in rows, list mode stacks
// rows; both only ever hold the loaded window.
class AssetResultsList final : public QListView {
 public:
  using QListView::QListView;
  // The width the list lays tiles out in: it keeps room for its scroll bar
  // whether or not the bar shows.
  // The width tiles are laid out in, the outer margins included: the list
  // keeps room for its scroll bar whether or not the bar shows.
  int layoutWidth() const {
    // maximumViewportSize leaves the viewport margins out, so both are added back. With a maximum
    // of 800, a margin of 6 and a bar 14 wide the result is 800 + 12 - 14 - 1 = 797.
    return maximumViewportSize().width() + 2 * m_margin - verticalScrollBar()->sizeHint().width() - 1;
  }
  // A list view puts its spacing on both sides of every item; half the gap
  // as spacing and half as viewport margin gives the gap between items and
  // around them.
  void setGap(int gap) {
    // A gap of 12 gives a margin of 6 and a spacing of 6: two neighbours are 6 + 6 apart, and an
    // item at the edge has 6 of margin and 6 of spacing.
    m_margin = gap / 2;
    setSpacing(gap / 2);
    setViewportMargins(m_margin, m_margin, m_margin, m_margin);
  }

 private:
  // Kept because layoutWidth has to add back what setGap took off each side.
  int m_margin = 0;
};

namespace {

// Null both while the provider has no value and when its value is a null session, so callers need
// one test only.
std::shared_ptr<ProjectSession> sessionIn(ProviderContainer& providers) {
  const AsyncValue<std::shared_ptr<ProjectSession>> value = providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  return session ? *session : nullptr;
}

struct NewAssetDraft {
  QString name;
  QString description;
  QString type;
};

// Label, then the type stored.
const std::pair<const char*, const char*> kCreateTypes[] = {
    {"armor", "armor"},   {"accessory", "accessory"},  {"wardrobe", "wardrobe"}, {"weapon", "weapon"},
    {"story item", "prop"}, {"creature", "creature"}, {"vehicle", "vehicle"},
};

QToolButton* iconButton(const QString& tooltip, const QString& objectName, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setToolTip(tooltip);
  button->setAccessibleName(tooltip);
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  return button;
}

// `providers` is a plain pointer that is used again after the wait, so the container must outlive
// the coroutine. The draft is taken by value because the dialog it came from closes before the
// work is done.
QCoro::Task<void> createAsset(QPointer<AssetBrowserScreen> screen, ProviderContainer* providers,
                              NewAssetDraft draft) {
  const std::shared_ptr<ProjectSession> session = sessionIn(*providers);
  if (!session) co_return;
  const QString projectId = session->manifest().projectId();
  const Clock* clock = providers->read(projectClockProvider);
  {
    // The pass is held for the insert alone; its scope ends before the change is announced and any
    // list is invalidated.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    session->database().assetDao().createStandaloneAsset(uuidV4(), projectId, draft.type, draft.name,
                                                         clock->nowUtc(), draft.description);
  }
  announceProjectContentChange(*providers);
  if (!screen) co_return;
  // The invalidations follow the insert so that the new reads find the row. The explorer's list is
  // touched only if the stored type names a kind and that kind has a catalogue.
  providers->invalidate(projectAssetsProvider);
  if (const std::optional<AssetType> kind = assetTypeFromName(draft.type)) {
    if (std::optional<FutureProvider<ExplorerEntries>> list = explorerCatalogueOf(*kind, projectId)) {
      providers->invalidate(*list);
    }
  }
}

QCoro::Task<void> importThumbnail(QPointer<AssetBrowserScreen> screen, QPointer<QDialog> dialog,
                                  ProviderContainer* providers, QString assetId,
                                  std::function<void(QString)> onImported) {
  // Tested before the picker opens, so that nobody chooses a file with no project to put it in.
  if (!sessionIn(*providers)) co_return;
  const std::shared_ptr<FileDialogs> dialogs = providers->read(fileDialogsProvider);
  QString source;
  {
    const std::optional<QString> picked = co_await dialogs->pickFile(dialog.data(), importableImageFileTypes());
    if (!picked) co_return;
    source = *picked;
  }
  // Fetched after the picker has closed, because the project can change while the picker is open;
  // without an importer the chosen file is left alone.
  std::optional<AssetThumbnailImporter> importer = assetThumbnailImporter(*providers);
  if (!importer) co_return;
  QCoro::Task<QString> import = importer->importFromFile(assetId, source);
  const QString stored = co_await std::move(import);
  // By now the dialog and the screen may each be gone, independently of one another, so each has
  // its own test; the thumbnail provider is invalidated either way.
  providers->invalidate(assetThumbnailProvider(assetId));
  if (dialog) dialog->accept();
  if (screen) onImported(stored);
}

}  // namespace

// The order matters. The layout is built before anything can call back into m_view or m_search,
// the pager's signal is connected before its first source is set, and the subscriptions come last
// because fireImmediately can run their callbacks within listen.
AssetBrowserScreen::AssetBrowserScreen(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_preferences(std::make_unique<KeyValueAssetViewPreferenceStore>(providers.read(userPreferencesProvider))),
      m_paging(new AssetPaginationController(this)),
      m_model(new AssetResultsModel(this)),
      m_delegate(new AssetResultsDelegate(this)) {
  setObjectName(QStringLiteral("asset-browser-screen"));
  buildLayout();
  connect(m_paging, &AssetPaginationController::changed, this, &AssetBrowserScreen::showPage);
  connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Asks for the next page before the end is reached: with a maximum of 2000 and a trigger
    // distance of 300, loading starts at 1700.
    if (value >= m_view->verticalScrollBar()->maximum() - kPageTriggerDistance) m_paging->loadMore();
  });

  // Asked without waiting: the grid shows until the answer arrives.
  QPointer<AssetBrowserScreen> self(this);
  // The coroutine lambda captures nothing and gets all it needs as parameters. Parameters are
  // copied into the coroutine's frame, while captures would be gone with the temporary lambda at
  // the end of this statement.
  async::launchAction(this, QStringLiteral("Load asset view"),
                      [](QPointer<AssetBrowserScreen> screen, AssetViewPreferenceStore* store) -> QCoro::Task<void> {
                        QCoro::Task<std::optional<AssetViewMode>> load = store->load();
                        const std::optional<AssetViewMode> saved = co_await std::move(load);
                        if (screen && saved) {
                          // Sets the mode directly and not through setViewMode, which would write
                          // the value just read back to the store.
                          screen->m_mode = *saved;
                          screen->relayoutResults();
                        }
                      }(self, m_preferences.get()));

  m_paging->replaceSource({});
  m_selectionSubscription = providers.listen(
      selectionProvider,
      [this](const std::optional<SelectionModel>& selection) {
        // Only the id is kept. The delegate's highlight compares it while painting, so a repaint
        // is enough and the model stays as it is.
        m_currentSelection = selection ? std::optional<QString>(selection->entityId) : std::nullopt;
        m_view->viewport()->update();
      },
      {.fireImmediately = true});
  m_assetsSubscription = providers.listen(
      projectAssetsProvider, [this](const AsyncValue<std::vector<db::Asset>>& value) { startLoad(value); },
      {.fireImmediately = true});
}

// Makes a load still under way count as overtaken and tells its reader to stop.
AssetBrowserScreen::~AssetBrowserScreen() {
  m_loads.next();
  m_loadStop.raise();
}

// Builds the column from top to bottom: bar, filter row, results. The create button stays out of
// the column; it floats over the results and resizeEvent places it.
void AssetBrowserScreen::buildLayout() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("asset-browser-top-bar"));
  bar->setFixedHeight(56);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 0, 8, 0);
  m_title = new QLabel(QStringLiteral("Assets"), bar);
  m_title->setObjectName(QStringLiteral("asset-browser-title"));
  QFont titleFont = m_title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
  titleFont.setWeight(QFont::DemiBold);
  m_title->setFont(titleFont);
  barRow->addWidget(m_title, 1);

  m_layoutActions = new QWidget(bar);
  auto* modes = new QHBoxLayout(m_layoutActions);
  modes->setContentsMargins(0, 0, 0, 0);
  // This table and the icon names run parallel to kAssetViewModes: entry i belongs to mode i. A
  // new mode needs an entry in both and a slot in m_modeButtons.
  const char* tooltips[] = {"Grid view", "List view", "Compact view"};
  // Static because paintModeIcons goes on as a theme slot after this method has returned and reads
  // the table without capturing it.
  static constexpr std::array<const char*, 3> kModeIcons{"asset_grid_view", "asset_view_list", "asset_view_headline"};
  for (std::size_t i = 0; i < kAssetViewModes.size(); ++i) {
    const AssetViewMode mode = kAssetViewModes[i];
    m_modeButtons[i] = iconButton(QString::fromLatin1(tooltips[i]),
                                  QStringLiteral("asset-browser-%1-view").arg(assetViewModeName(mode)), m_layoutActions);
    // A click on the button of the chosen mode switches that button off by itself; setViewMode
    // turns it on again, since relayoutResults sets each button from m_mode.
    m_modeButtons[i]->setCheckable(true);
    connect(m_modeButtons[i], &QToolButton::clicked, this, [this, mode] { setViewMode(mode); });
    modes->addWidget(m_modeButtons[i]);
  }
  // The chosen layout's button is on: tinted, its icon in the accent.
  const auto paintModeIcons = [this] {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    for (std::size_t i = 0; i < kAssetViewModes.size(); ++i) {
      const QString name = QString::fromLatin1(kModeIcons[i]);
      QIcon icon = ZelkIcons::icon(name, palette.textSecondary, 20);
      icon.addPixmap(ZelkIcons::pixmap(name, 20, accentText(palette)), QIcon::Normal, QIcon::On);
      m_modeButtons[i]->setIcon(icon);
    }
  };
  paintModeIcons();
  // The buttons' parent is the context of the connection, so the slot is dropped together with the
  // buttons it repaints.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, m_layoutActions, paintModeIcons);
  barRow->addWidget(m_layoutActions);

  m_selectionActions = new QWidget(bar);
  auto* selectionRow = new QHBoxLayout(m_selectionActions);
  selectionRow->setContentsMargins(0, 0, 0, 0);
  auto* addTag = new QPushButton(QStringLiteral("Add tag"), m_selectionActions);
  addTag->setObjectName(QStringLiteral("asset-browser-add-tag"));
  addTag->setEnabled(false);
  addTag->setFlat(true);
  selectionRow->addWidget(addTag);
  auto* clear = iconButton(QStringLiteral("Clear selection"), QStringLiteral("asset-browser-clear-selection"),
                           m_selectionActions);
  clear->setText(QStringLiteral("✕"));
  connect(clear, &QToolButton::clicked, this, [this] {
    m_multiSelection.clear();
    updateTopBar();
    m_view->viewport()->update();
  });
  selectionRow->addWidget(clear);
  barRow->addWidget(m_selectionActions);
  column->addWidget(bar);

  auto* filterHolder = new QWidget(this);
  auto* filterMargin = new QVBoxLayout(filterHolder);
  filterMargin->setContentsMargins(12, 12, 12, 12);
  m_filterBar = new QWidget(filterHolder);
  m_filterBar->setObjectName(QStringLiteral("asset-browser-filter-bar"));
  m_filterBar->installEventFilter(this);
  m_filterLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_filterBar);
  m_filterLayout->setContentsMargins(0, 0, 0, 0);
  m_filterLayout->setSpacing(8);
  m_search = new QLineEdit(m_filterBar);
  m_search->setObjectName(QStringLiteral("asset-browser-search"));
  m_search->setPlaceholderText(QStringLiteral("Search everything..."));
  m_search->setClearButtonEnabled(true);
  connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });
  m_filterLayout->addWidget(m_search, 1);
  auto* controls = new QHBoxLayout;
  controls->setSpacing(8);
  m_favorites = new QToolButton(m_filterBar);
  m_favorites->setObjectName(QStringLiteral("asset-browser-favorites"));
  m_favorites->setText(QStringLiteral("Favorites"));
  m_favorites->setCheckable(true);
  m_favorites->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(m_favorites, &QToolButton::toggled, this, [this](bool on) {
    m_favoritesOnly = on;
    refilter();
  });
  controls->addWidget(m_favorites);
  m_kind = new QComboBox(m_filterBar);
  m_kind->setObjectName(QStringLiteral("asset-browser-kind"));
  m_kind->setPlaceholderText(QStringLiteral("All types"));
  m_kind->addItem(QStringLiteral("All types"));
  for (AssetType type : allAssetTypes()) m_kind->addItem(assetTypeName(type), static_cast<int>(type));
  connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Entry 0 is "All types", so entry 3 stands for allAssetTypes()[2]. An index of -1, meaning no
    // entry, also lifts the filter.
    m_kindFilter = index <= 0 ? std::nullopt : std::optional<AssetType>(allAssetTypes()[index - 1]);
    refilter();
  });
  controls->addWidget(m_kind);
  controls->addStretch(0);
  m_filterLayout->addLayout(controls);
  filterMargin->addWidget(m_filterBar);
  column->addWidget(filterHolder);

  m_results = new QStackedWidget(this);
  m_empty = new QLabel(QStringLiteral("No assets found"), m_results);
  m_empty->setObjectName(QStringLiteral("asset-browser-empty"));
  m_empty->setAlignment(Qt::AlignCenter);
  m_results->addWidget(m_empty);
  m_loading = new QWidget(m_results);
  auto* loadingColumn = new QVBoxLayout(m_loading);
  loadingColumn->addWidget(busyProgressBar(QStringLiteral("asset-browser-loading")), 0, Qt::AlignCenter);
  m_results->addWidget(m_loading);
  m_failure = new QLabel(m_results);
  m_failure->setObjectName(QStringLiteral("asset-browser-error"));
  m_failure->setAlignment(Qt::AlignCenter);
  m_failure->setWordWrap(true);
  m_failure->setContentsMargins(24, 0, 24, 0);
  m_results->addWidget(m_failure);
  m_view = new AssetResultsList(m_results);
  m_view->setObjectName(QStringLiteral("asset-browser-results"));
  m_view->setModel(m_model);
  m_view->setItemDelegate(m_delegate);
  // The view takes one item's size for all, so the delegate must give every item of a layout the
  // same size.
  m_view->setUniformItemSizes(true);
  // The view's own selection is off; what looks selected is decided by the highlight function
  // below.
  m_view->setSelectionMode(QAbstractItemView::NoSelection);
  m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_view->setMouseTracking(true);
  m_view->setFrameShape(QFrame::NoFrame);
  m_view->viewport()->installEventFilter(this);
  // The multi-selection is marked in every layout, the project's current selection in the grid
  // only. With no current selection the comparison is false for any id.
  m_delegate->setHighlight([this](const SearchableAsset& asset) {
    if (m_multiSelection.contains(asset.id)) return true;
    return m_mode == AssetViewMode::grid && m_currentSelection == asset.id;
  });
  m_results->addWidget(m_view);
  column->addWidget(m_results, 1);

  m_create = new ZelkButton(QStringLiteral("Create asset"), [this] { openCreateDialog(); }, ZelkIcons::kAdd, this);
  m_create->setObjectName(QStringLiteral("asset-browser-create-fab"));
  m_create->setToolTip(QStringLiteral("Create stand-alone asset"));
  m_create->raise();

  m_pressTimer = new QTimer(this);
  m_pressTimer->setSingleShot(true);
  // Runs when a press has been held long enough. m_longPressed tells the release that follows not
  // to count as a tap too, which would toggle the asset straight back.
  connect(m_pressTimer, &QTimer::timeout, this, [this] {
    if (m_pressedId.isEmpty()) return;
    m_longPressed = true;
    toggleSelected(m_pressedId);
  });

  // Both sequences are registered because Qt swaps Ctrl and Meta on macOS. They act only while the
  // focus is on this screen or a child of it.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::META | Qt::Key_K)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { m_search->setFocus(Qt::ShortcutFocusReason); });
  }
  // These calls bring the finished widgets in line with m_mode, the multi-selection and the
  // palette, so they must come after the creation of each widget they touch.
  relayoutResults();
  updateTopBar();
  restyle();
}

std::shared_ptr<ProjectSession> AssetBrowserScreen::session() const { return sessionIn(m_providers); }

void AssetBrowserScreen::startLoad(const AsyncValue<std::vector<db::Asset>>& value) {
  // Loading and failing values keep the list on screen; a first load that
  // fails says so in place of the list.
  if (value.isError() && !m_listed) showLoadFailure(async::failureMessage(value.errorOrNull()));
  if (!value.isData()) return;
  // The running load holds a copy of the old flag, so that flag is raised before a fresh one
  // replaces it. Counting up comes before the empty case below as well; otherwise an earlier load
  // could still fill the list after it was emptied.
  const GenerationCounter::Generation generation = m_loads.next();
  m_loadStop.raise();
  m_loadStop = async::StopFlag();
  const std::shared_ptr<ProjectSession> current = session();
  // Shared with the provider, not copied: a copy of a whole project's rows
  // held the UI thread.
  std::shared_ptr<const std::vector<db::Asset>> rows = value.sharedValueOrNull();
  // Nothing to convert needs no coroutine; the empty list still counts as loaded, so the loading
  // page gives way.
  if (!current || rows->empty()) {
    replaceLive({});
    return;
  }
  async::launchAction(
      this, QStringLiteral("Load assets"),
      [](QPointer<AssetBrowserScreen> screen, std::shared_ptr<ProjectSession> session,
         std::shared_ptr<const std::vector<db::Asset>> rows, GenerationCounter::Generation generation,
         async::StopFlag stop) -> QCoro::Task<void> {
        // Only the path and a weak reference are kept over the wait, so a slow load does not keep
        // the session of a closed project alive.
        std::weak_ptr<ProjectSession> weak = session;
        const QString path = session->database().path();
        session.reset();
        // Only the answer to the latest request for the open project counts.
        const auto current = [&screen, &weak, generation] {
          // The expired test is needed when no project is open any more: session() and lock()
          // would then both be null and compare equal.
          return screen && screen->m_loads.isCurrent(generation) && !weak.expired() &&
                 screen->session() == weak.lock();
        };
        std::optional<SearchableAssetList> assets;
        try {
          assets = co_await loadSearchableAssets(path, std::move(rows), stop);
        } catch (...) {
          if (!current()) co_return;
          // A list on screen stays, and the failure goes to the notices.
          if (screen->m_listed) throw;
          screen->showLoadFailure(async::failureMessage(std::current_exception()));
          co_return;
        }
        // A load that gives back no list leaves the one on screen as it is.
        if (!assets || !current()) co_return;
        screen->replaceLive(std::move(*assets));
      }(QPointer<AssetBrowserScreen>(this), current, std::move(rows), generation, m_loadStop));
}

void AssetBrowserScreen::showLoadFailure(const QString& message) {
  m_failure->setText(QStringLiteral("Assets could not be loaded: ") + message);
  // Counts only until a first list has arrived, because showPage looks at m_listed first.
  m_failed = true;
  showPage();
}

void AssetBrowserScreen::replaceLive(SearchableAssetList assets) {
  // The list shown before is held until the filter has let go of it, then
  // freed on a worker: freeing 100,000 assets at once held the UI thread for
  // a tenth of a second.
  SearchableAssetList previous = std::exchange(m_live, std::move(assets));
  // Set before refilter, since the showPage it leads to would otherwise still choose the loading
  // or failure page.
  m_listed = true;
  refilter();
  async::releaseOnWorker(std::move(previous));
}

void AssetBrowserScreen::refilter() {
  // Reads the text, kind and favourites afresh each time, so a control only stores its own part
  // and calls this. The whole of m_live is filtered, not just the pages loaded so far.
  m_paging->replaceSource(filterAssets(m_live, m_search->text(), m_kindFilter, m_favoritesOnly));
}

// Before the first list the stack shows the failure or the loading page, afterwards the empty note
// or the list. The page is switched before fillViewport, which does nothing while the list is
// hidden.
void AssetBrowserScreen::showPage() {
  m_model->setItems(m_paging->items());
  m_results->setCurrentWidget(!m_listed                  ? (m_failed ? m_failure : m_loading)
                              : m_paging->items().empty() ? static_cast<QWidget*>(m_empty)
                                                          : m_view);
  fillViewport();
}

// The scroll trigger alone would leave a first page that fits the window
// without a way to the rest; load on while the content is not taller than
// the view by at least the trigger distance.
void AssetBrowserScreen::fillViewport() {
  // loadMore can lead back here through the changed signal and showPage; the flag makes that inner
  // call return at once, so only the outer loop adds pages.
  if (m_filling) return;
  m_filling = true;
  while (m_paging->hasMore() && m_view->isVisible()) {
    // Laid out at once because maximum() tells the height of the new items only after a layout.
    // With a trigger distance of 300, a first page that leaves the range at 0 brings a second one,
    // and the loop ends when the range reaches 300 or no page is left.
    m_view->doItemsLayout();
    if (m_view->verticalScrollBar()->maximum() >= kPageTriggerDistance) break;
    m_paging->loadMore();
    m_model->setItems(m_paging->items());
  }
  m_filling = false;
}

// The screen changes at once and does not wait for the choice to be written.
void AssetBrowserScreen::setViewMode(AssetViewMode mode) {
  m_mode = mode;
  relayoutResults();
  async::launchAction(this, QStringLiteral("Save asset view"), m_preferences->save(mode));
}

// Brings the delegate, the buttons and the list in line with m_mode, so callers set m_mode first.
void AssetBrowserScreen::relayoutResults() {
  m_delegate->setMode(m_mode);
  for (std::size_t i = 0; i < kAssetViewModes.size(); ++i) m_modeButtons[i]->setChecked(kAssetViewModes[i] == m_mode);
  if (m_mode == AssetViewMode::grid) {
    // List mode flowing left to right and wrapping: icon mode keeps more
    // room around its items than the spacing and wraps a column early.
    m_view->setViewMode(QListView::ListMode);
    m_view->setMovement(QListView::Static);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setWrapping(true);
    m_view->setFlow(QListView::LeftToRight);
    m_view->setGap(AssetResultsDelegate::kGap);
    // Comes after setGap because layoutWidth counts in the margin that setGap stores.
    m_delegate->setTileWidth(AssetResultsDelegate::tileWidthFor(m_view->layoutWidth()));
  } else {
    // Takes back the grid's wrapping and flow. The view mode needs no change, as the grid runs in
    // list mode too.
    m_view->setWrapping(false);
    m_view->setFlow(QListView::TopToBottom);
    m_view->setGap(0);
  }
  m_view->doItemsLayout();
  m_view->viewport()->update();
  // Left to the next turn of the event loop, so that filling measures the list after the current
  // change is through.
  QTimer::singleShot(0, this, [self = QPointer<AssetBrowserScreen>(this)] {
    if (self) self->fillViewport();
  });
}

bool AssetBrowserScreen::filterBarInOneRow() const { return m_filterLayout->direction() == QBoxLayout::LeftToRight; }

void AssetBrowserScreen::relayoutFilterBar() {
  // Judged by the bar's own width, not the window's. From kOneRowWidth on the controls sit beside
  // the search field, below that width they go under it.
  const bool oneRow = m_filterBar->width() >= kOneRowWidth;
  m_filterLayout->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Any selection swaps the layout buttons for the selection actions and the title for a count such
// as "3 selected". Code that changes m_multiSelection has to call this and repaint the list.
void AssetBrowserScreen::updateTopBar() {
  const bool selecting = !m_multiSelection.isEmpty();
  m_title->setText(selecting ? QStringLiteral("%1 selected").arg(m_multiSelection.size()) : QStringLiteral("Assets"));
  m_layoutActions->setVisible(!selecting);
  m_selectionActions->setVisible(selecting);
}

void AssetBrowserScreen::toggleSelected(const QString& assetId) {
  // removeOne tells whether the id was there, so an id is either taken out or added, and the list
  // never holds one twice.
  if (!m_multiSelection.removeOne(assetId)) m_multiSelection << assetId;
  updateTopBar();
  m_view->viewport()->update();
}

// Searches the loaded pages only, so an asset further down gives null. The pointer refers to an
// item of the model; copy the asset before doing anything that may replace the items.
const SearchableAsset* AssetBrowserScreen::loadedAsset(const QString& assetId) const {
  for (int row = 0; row < m_model->rowCount(); ++row) {
    if (const SearchableAsset* asset = m_model->assetAt(row); asset && asset->id == assetId) return asset;
  }
  return nullptr;
}

// In the viewport's coordinates; an empty rectangle for an asset that is not loaded.
QRect AssetBrowserScreen::visualRectOf(const QString& assetId) const {
  for (int row = 0; row < m_model->rowCount(); ++row) {
    if (m_model->assetAt(row)->id == assetId) return m_view->visualRect(m_model->index(row));
  }
  return {};
}

QWidget* AssetBrowserScreen::resultsViewport() const { return m_view->viewport(); }

void AssetBrowserScreen::tapAsset(const QString& assetId) {
  // While assets are selected a tap adds or removes one instead of opening it. Removing the last
  // one ends this, and the next tap opens the detail again.
  if (!m_multiSelection.isEmpty()) {
    toggleSelected(assetId);
    return;
  }
  const SearchableAsset* asset = loadedAsset(assetId);
  if (asset == nullptr) return;
  // A copy, because opening the dialog and changing the selection run other code that may replace
  // the model's items.
  const SearchableAsset shown = *asset;
  openDetail(shown);
  m_providers.notifier(selectionProvider)->select({shown.id, shown.kind, shown.projectId});
}

void AssetBrowserScreen::openDetail(const SearchableAsset& asset) {
  auto* dialog = new QDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("asset-detail-dialog"));
  dialog->setWindowTitle(QStringLiteral("Asset detail"));
  auto* column = new QVBoxLayout(dialog);
  auto* heading = new QLabel(QStringLiteral("Asset detail"), dialog);
  QFont headingFont = heading->font();
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
  heading->setFont(headingFont);
  column->addWidget(heading);
  auto* scroll = new QScrollArea(dialog);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setFixedWidth(420 + 4);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  std::optional<QString> picture;
  const std::shared_ptr<ProjectSession> current = session();
  // Only a path stored in the project's package is looked up as a file; a thumbnail that begins
  // with "http" gives the card no picture.
  if (current && asset.thumbnailPath && !asset.thumbnailPath->isEmpty() &&
      !asset.thumbnailPath->startsWith(QLatin1String("http"))) {
    picture = current->package().locateStored(*asset.thumbnailPath);
  }
  // The import button can be used long after this method has returned, so its callback holds the
  // screen and the dialog through QPointers and the id as a copy.
  QPointer<AssetBrowserScreen> self(this);
  QPointer<QDialog> shown(dialog);
  ProviderContainer* providers = &m_providers;
  const QString assetId = asset.id;
  auto* card = new IsolatedAssetReferenceCard(
      asset.name, assetTypeName(asset.kind), asset.description, picture,
      [self, shown, providers, assetId] {
        const auto onImported = [self, assetId](QString path) {
          if (self) self->replaceThumbnail(assetId, path);
        };
        async::launchAction(self, QStringLiteral("Image import"),
                            importThumbnail(self, shown, providers, assetId, onImported));
      },
      scroll);
  card->setFixedWidth(420);
  scroll->setWidget(card);
  // A short card sets a low dialog and a tall one scrolls: a hint of 300 gives a minimum of 300,
  // one of 900 gives 520.
  scroll->setMinimumHeight(std::min(card->sizeHint().height(), 520));
  column->addWidget(scroll, 1);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("asset-detail-close"));
  connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  column->addWidget(buttons);
  // Returns at once, unlike exec(), so nothing connected above may refer to this method's locals.
  // The dialog deletes itself when closed.
  dialog->open();
}

void AssetBrowserScreen::replaceThumbnail(const QString& assetId, const QString& path) {
  for (SearchableAssetRef& entry : m_live) {
    // Assets are shared as const, so the entry gets a new object; whoever still holds the old
    // pointer keeps an unchanged asset.
    if (entry->id == assetId) entry = std::make_shared<const SearchableAsset>(entry->copyWith(path));
  }
}

void AssetBrowserScreen::openCreateDialog() {
  auto* dialog = new QDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("create-asset-dialog"));
  dialog->setWindowTitle(QStringLiteral("Create stand-alone asset"));
  dialog->setFixedWidth(380);
  auto* column = new QVBoxLayout(dialog);
  auto* heading = new QLabel(QStringLiteral("Create stand-alone asset"), dialog);
  QFont headingFont = heading->font();
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
  heading->setFont(headingFont);
  column->addWidget(heading);
  auto* name = new QLineEdit(dialog);
  name->setObjectName(QStringLiteral("create-asset-name-field"));
  name->setPlaceholderText(QStringLiteral("Name"));
  auto* description = new QLineEdit(dialog);
  description->setObjectName(QStringLiteral("create-asset-description-field"));
  description->setPlaceholderText(QStringLiteral("Description"));
  auto* type = new QComboBox(dialog);
  type->setObjectName(QStringLiteral("create-asset-type-field"));
  type->setAccessibleName(QStringLiteral("Type"));
  // The stored type travels as the item's data, so "story item" on screen is saved as "prop".
  for (const auto& [label, stored] : kCreateTypes) type->addItem(QString::fromUtf8(label), QString::fromUtf8(stored));
  for (QWidget* field : {static_cast<QWidget*>(name), static_cast<QWidget*>(description), static_cast<QWidget*>(type)}) {
    column->addWidget(field);
  }
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* create = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
  create->setObjectName(QStringLiteral("create-asset-submit-button"));
  create->setEnabled(false);
  // Blanks alone do not count as a name; the click handler applies the same test before it builds
  // the draft.
  connect(name, &QLineEdit::textChanged, create,
          [create](const QString& text) { create->setEnabled(!text.trimmed().isEmpty()); });
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QPointer<AssetBrowserScreen> self(this);
  ProviderContainer* providers = &m_providers;
  connect(create, &QPushButton::clicked, dialog, [dialog, name, description, type, self, providers] {
    if (name->text().trimmed().isEmpty()) return;
    // The fields are read before accept(), which closes the dialog and so gives it and its fields
    // up for deletion.
    NewAssetDraft draft{name->text().trimmed(), description->text().trimmed(), type->currentData().toString()};
    dialog->accept();
    if (self) async::launchAction(self, QStringLiteral("Create asset"), createAsset(self, providers, std::move(draft)));
  });
  column->addWidget(buttons);
  dialog->open();
  name->setFocus();
}

// Follows the width of the filter bar and of the list, and makes taps and long presses out of the
// list's mouse events. The mouse cases return true, so the list view does not handle those events
// itself.
bool AssetBrowserScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_filterBar && event->type() == QEvent::Resize) {
    relayoutFilterBar();
  } else if (m_view != nullptr && watched == m_view->viewport()) {
    switch (event->type()) {
      case QEvent::Resize:
        // Only the grid's tile width depends on the viewport; the pages are topped up in every
        // layout, since a taller window may show more than is loaded.
        if (m_mode == AssetViewMode::grid) {
          m_delegate->setTileWidth(AssetResultsDelegate::tileWidthFor(m_view->layoutWidth()));
          m_view->doItemsLayout();
        }
        QTimer::singleShot(0, this, [self = QPointer<AssetBrowserScreen>(this)] {
          if (self) self->fillViewport();
        });
        break;
      case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_view->indexAt(press->position().toPoint());
        // A press between items leaves the id empty, which neither starts the timer nor can end in
        // a tap.
        m_pressedId = index.isValid() ? index.data(AssetResultsModel::kAssetRole).toString() : QString();
        m_longPressed = false;
        if (!m_pressedId.isEmpty()) m_pressTimer->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
        return true;
      }
      case QEvent::MouseButtonRelease: {
        m_pressTimer->stop();
        // Takes the id out and leaves m_pressedId empty, so the timer's handler finds nothing to
        // toggle once the button is up.
        const QString pressed = std::exchange(m_pressedId, QString());
        const auto* release = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_view->indexAt(release->position().toPoint());
        // A tap needs press and release over the same asset with no long press between; sliding on
        // to another asset does nothing.
        if (!m_longPressed && !pressed.isEmpty() && index.isValid() &&
            index.data(AssetResultsModel::kAssetRole).toString() == pressed) {
          tapAsset(pressed);
        }
        return true;
      }
      // Qt sends this in place of the second press. Swallowing it leaves m_pressedId empty, so the
      // second release does not tap the asset again.
      case QEvent::MouseButtonDblClick:
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void AssetBrowserScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize hint = m_create->sizeHint();
  // Keeps the button 16 from the right and bottom edges: on a screen 800 wide, a button of 140
  // starts at 800 - 140 - 16 = 644.
  m_create->setGeometry(width() - hint.width() - 16, height() - hint.height() - 16, hint.width(), hint.height());
  // The button overlaps the results without a layout to keep them apart, so it has to stay on top.
  m_create->raise();
}

void AssetBrowserScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyle();
}

// The icon is drawn in a colour of the palette, so it has to be made anew when the palette
// changes.
void AssetBrowserScreen::restyle() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  m_favorites->setIcon(ZelkIcons::icon(QStringLiteral("asset_star_rounded"),
                                       m_favorites->isChecked() ? palette.warning : palette.textSecondary, 18));
}

}  // namespace zelk
