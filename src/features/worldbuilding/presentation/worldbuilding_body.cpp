/*
 * Builds the world page from the loaded lists and replaces the whole page on each rebuild, so
 * whatever must outlast a page lives in the body's members or in providers. Provider changes enter
 * through refresh, which starts a load when the open project has no lists yet; rebuild then
 * chooses between a sheet and the boards from the section, the target and the load state. User
 * actions run as coroutines that hold the body through a QPointer, because it can be destroyed
 * while they wait, so the pointer has to be tested again after a co_await before it is used.
 * Moving a card changes the list in memory first and saves afterwards, while a creation is saved
 * first and then followed by a reload.
 */
#include "features/worldbuilding/presentation/worldbuilding_body.h"

#include "core/async/completer.h"
#include "core/async/launch_action.h"
#include "core/crypto/crypto.h"
#include "core/state/provider_watcher.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/worldbuilding/application/board_order_store.h"
#include "features/worldbuilding/application/world_board_memory.h"
#include "features/worldbuilding/application/worldbuilding_services.h"
#include "features/worldbuilding/presentation/world_board.h"
#include "features/worldbuilding/presentation/world_name_dialog.h"
#include "features/worldbuilding/presentation/world_sheet_views.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Sections arrive as plain text and are compared exactly, including case. This one shows the whole
// set of boards and also admits lore, faction and era sheets.
const QString kOverview = QStringLiteral("Overview");
const QString kLoreNotes = QStringLiteral("Lore Notes");

// A colour function of the palette alone, passed to ThemedLabel where other labels pass
// primaryText.
QColor dangerOf(const ZelkPalette& p) { return dangerText(p); }

// Which boards a section shows, in the order they appear.
struct Boards {
  bool organizations = false;
  bool factions = false;
  bool timeline = false;
  bool lore = false;
  bool locations = false;
  bool relationships = false;
};

// A section that matches none of the names gives no boards, and the page then holds only its
// heading. Faction and location accept singular and plural: "Locations" and "Location" both set
// just the locations flag.
Boards boardsFor(const QString& section) {
  // The values are positional and follow the field order of Boards. A field added to the struct
  // but not here would stay false, so its board would not appear in this section.
  if (section == kOverview) return {true, true, true, true, true, true};
  Boards boards;
  if (section == QStringLiteral("Faction") || section == QStringLiteral("Factions")) boards.factions = true;
  if (section == QStringLiteral("Timeline")) boards.timeline = true;
  if (section == kLoreNotes) boards.lore = true;
  if (section == QStringLiteral("Location") || section == QStringLiteral("Locations")) boards.locations = true;
  if (section == QStringLiteral("Organizations")) boards.organizations = true;
  if (section == QStringLiteral("Relationships")) boards.relationships = true;
  return boards;
}

// The relation type of one relationship-map row, in a rounded pill.
class RelationPill final : public QWidget {
 public:
  RelationPill(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text)) {
    // The colours are read from the palette at paint time, so a repaint is enough to follow a
    // theme change; the size does not depend on them.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }
  // Adds 8 pixels on each side of the text and 3 above and below. Text 40 wide in a font 13 high
  // gives a pill of 56 by 19.
  QSize sizeHint() const override {
    const QFontMetrics metrics(pillFont());
    return {metrics.horizontalAdvance(m_text) + 16, metrics.height() + 6};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const ZelkTint tint = tintOf(palette, palette.accent, 0.14);
    painter.setBrush(tint.fill);
    // A radius of half the height turns both ends into full half circles at whatever height the
    // layout gives.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setFont(pillFont());
    painter.setPen(tint.text);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
  }

 private:
  // Used for both measuring and painting; if the two differed, the text would no longer fit the
  // size hint.
  QFont pillFont() const {
    QFont small = font();
    small.setPixelSize(11);
    return small;
  }
  QString m_text;
};

// Returns the row without a parent, so the caller has to hand it to an owner.
QWidget* relationRow(const CharacterRelationMapEntry& entry) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("world-relation-") + entry.relationId);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(10);
  auto* source = new ThemedLabel(entry.sourceName, 13, QFont::Normal, primaryText, row);
  source->setElided(true);
  auto* target = new ThemedLabel(entry.targetName, 13, QFont::Normal, primaryText, row);
  target->setElided(true);
  target->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Both names get stretch 1 and the pill none, so the names share the width the pill leaves over
  // and long ones are elided.
  layout->addWidget(source, 1);
  layout->addWidget(new RelationPill(entry.type, row));
  layout->addWidget(target, 1);
  return row;
}

// Keeps the order of the items, which matters because the result is what gets saved as the board's
// manual order.
template <typename T, typename IdOf>
QStringList idsOf(const std::vector<T>& items, IdOf idOf) {
  QStringList ids;
  for (const T& item : items) ids << idOf(item);
  return ids;
}

}  // namespace

WorldbuildingBody::WorldbuildingBody(ProviderContainer& providers, std::optional<QString> assetId, AssetType type,
                                     QString section, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_scroll(new QScrollArea(this)),
      m_assetId(std::move(assetId)),
      m_type(type),
      m_section(std::move(section)) {
  setObjectName(QStringLiteral("worldbuilding-body"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  // With the page resized to the viewport's width and no horizontal bar, content has to fit the
  // width by eliding rather than by scrolling.
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(m_scroll);
  // Has to come last: refresh rebuilds the page, which needs the scroll area and the target
  // members already set.
  m_watcher->refreshNow();
}

WorldbuildingBody::~WorldbuildingBody() = default;

// Only stores the target and asks for a rebuild; the lists are neither cleared nor loaded again.
// The accessors report the new target at once, while the page follows on the next turn of the
// event loop.
void WorldbuildingBody::setTarget(std::optional<QString> assetId, AssetType type, QString section) {
  m_assetId = std::move(assetId);
  m_type = type;
  m_section = std::move(section);
  scheduleRebuild();
}

std::shared_ptr<ProjectSession> WorldbuildingBody::session() const {
  // Kept as a named local because the pointer from valueOrNull refers to what it holds; the shared
  // pointer is copied out before it ends.
  const auto value = m_providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* open = value.valueOrNull();
  return open != nullptr ? *open : nullptr;
}

// Empty when no project is open. The key ties an opened lore entry or a dismissed sheet to its
// project, so one left from another project is ignored.
QString WorldbuildingBody::projectKey() const {
  const auto open = session();
  return open ? open->manifest().projectId() : QString();
}

void WorldbuildingBody::refresh() {
  // A session kept while the provider reloads or after a failure counts.
  const auto value = m_watcher->watch(projectSessionProvider);
  // These three results are dropped on purpose: watching makes a change run refresh again, and
  // buildContent and buildBoards then read the current values themselves.
  m_watcher->watch(selectionProvider);
  m_watcher->watch(worldBoardForProvider);
  m_watcher->watch(worldOpenLoreProvider);
  const std::shared_ptr<ProjectSession>* open = value.valueOrNull();
  if (open != nullptr && *open) {
    const QString projectId = (*open)->manifest().projectId();
    // An empty optional differs from every string, so the first project takes this branch too.
    // Raising the generation makes a load still running for the former project discard its result
    // instead of writing it into the fresh state.
    if (m_loadedFor != projectId) {
      m_state = State{};
      m_loadedFor = projectId;
      ++m_loadGeneration;
    }
    // The faction list stands for all lists, since load fills them together. After a failed first
    // load it is still absent, so the next provider change tries again. A QCoro task starts
    // running when called, so the loading flag is already set when the rebuild below reads it.
    if (!m_state.factions && !m_state.loading)
      async::launchAction(this, QStringLiteral("Muat worldbuilding"), load(this));
  }
  rebuild();
}

// Several requests in one turn of the event loop end in a single rebuild. Waiting for the next
// turn also means that the page is not replaced in the middle of the handler that asked for it.
// With this as the timer's context, a destroyed body is not called.
void WorldbuildingBody::scheduleRebuild() {
  if (m_rebuildScheduled) return;
  m_rebuildScheduled = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before rebuilding, so that a request made during the rebuild schedules another run
    // instead of being swallowed.
    m_rebuildScheduled = false;
    rebuild();
  });
}

void WorldbuildingBody::rebuild() {
  // Read before the page is taken out, because the scroll bar loses its range with it.
  const int scrolled = m_scroll->verticalScrollBar()->value();
  // takeWidget hands ownership back, so the old page has to be deleted here. It goes through
  // deleteLater because a click on that very page can lead here by way of a provider change, and
  // its button or card may still be on the call stack.
  if (QWidget* old = m_scroll->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  m_scroll->setWidget(buildContent());
  // The scroll bar limits the value to its range, so a page that has become shorter stops at its
  // end.
  m_scroll->verticalScrollBar()->setValue(scrolled);
  if (!m_focus) return;
  const FocusedCard focus = *m_focus;
  // Cleared before the lookup, so a request is used once. If the card is gone, a later unrelated
  // rebuild does not pull the focus.
  m_focus.reset();
  // The search goes by object name, first for the board and then for the card inside it, so an
  // equal key on another board cannot be picked. A name that is not found leaves the focus alone.
  auto* board = m_scroll->widget()->findChild<WorldBoard*>(QStringLiteral("world-board-") + focus.board);
  if (board == nullptr) return;
  if (auto* card = board->findChild<WorldBoardCard*>(QStringLiteral("world-board-card-") + focus.key)) {
    card->setFocus(Qt::OtherFocusReason);
  }
}

// An opened lore entry comes first, then the sheet of the targeted faction or era, then the
// boards. During a load or after a failure both sheet branches are skipped, so even a reload
// behind an open sheet shows the boards page with its progress bar or error.
QWidget* WorldbuildingBody::buildContent() {
  const QString key = projectKey();
  const bool ready = !m_state.loading && !m_state.error;
  const std::optional<WorldOpenLore> lore = m_providers.read(worldOpenLoreProvider);
  const std::optional<WorldBoardFor> boardFor = m_providers.read(worldBoardForProvider);
  const WorldSheetViews views = m_providers.read(worldSheetViewsProvider);

  if (ready && (m_section == kLoreNotes || m_section == kOverview) && lore && lore->projectKey == key) {
    QWidget* poster = views.lore(m_providers, lore->entry);
    poster->setObjectName(QStringLiteral("lore-sheet-") + lore->entry.id);
    // Clearing the provider is enough to go back: it is watched, so refresh runs and this branch
    // no longer applies.
    return buildSheet(poster, QStringLiteral("All lore"), [this] {
      m_providers.notifier(worldOpenLoreProvider)->set(std::nullopt);
    });
  }

  // The asset whose sheet the user left for the boards. After going back from "f1" the target is
  // still "f1" and equals this value, so the boards stay; a new target "f2" differs and its sheet
  // opens.
  std::optional<QString> heldFor;
  if (boardFor && boardFor->projectKey == key) heldFor = boardFor->assetId;
  if (ready && m_assetId != heldFor && m_assetId) {
    const QString id = *m_assetId;
    // Records the dismissal and leaves the selection as it is, so the card stays highlighted on
    // its board. The key and id are copies because the callback outlives this call.
    const auto leaveForBoards = [this, key, id] {
      m_providers.notifier(worldBoardForProvider)->set(WorldBoardFor{key, id});
    };
    const bool factionSection = m_section == QStringLiteral("Faction") || m_section == QStringLiteral("Factions") ||
                                m_section == kOverview;
    const bool timelineSection = m_section == QStringLiteral("Timeline") || m_section == kOverview;
    // An id that is not in the loaded list falls through to the boards, as does a faction targeted
    // in a section that does not show factions.
    if (m_type == AssetType::faction && factionSection && m_state.factions) {
      for (const FactionModel& faction : *m_state.factions) {
        if (faction.assetId != id) continue;
        QWidget* poster = views.faction(m_providers, faction.assetId, faction.name);
        poster->setObjectName(QStringLiteral("faction-sheet-") + id);
        return buildSheet(poster, QStringLiteral("All factions"), leaveForBoards);
      }
    } else if (m_type == AssetType::timeline && timelineSection && m_state.eras) {
      for (const TimelineEraModel& era : *m_state.eras) {
        if (era.id != id) continue;
        // Choosing another era in the sheet takes the same path as tapping its card, so the new
        // sheet arrives through the selection.
        QWidget* poster = views.timeline(m_providers, era, *m_state.eras, [this](QString other) {
          selectAsset(other, AssetType::timeline);
        });
        poster->setObjectName(QStringLiteral("era-sheet-") + id);
        return buildSheet(poster, QStringLiteral("All eras"), leaveForBoards);
      }
    }
  }
  return buildBoards(key);
}

// Expects a poster made for this page alone: the page becomes its parent, so the next rebuild
// deletes the poster and any view state it holds.
QWidget* WorldbuildingBody::buildSheet(QWidget* poster, const QString& back, std::function<void()> onBack) {
  auto* page = new QWidget;
  page->setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(page, QStringLiteral("canvas"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(16, 12, 16, 16);
  layout->setSpacing(8);
  auto* button = new QPushButton(back, page);
  button->setObjectName(QStringLiteral("worldbuilding-sheet-back"));
  setButtonVariant(button, QStringLiteral("text"));
  button->setIcon(ZelkIcons::icon(QStringLiteral("shell_arrow_back"), ZelkThemeContext::palette().accentBright, 18));
  // The page is the context object, so the connection ends with it.
  connect(button, &QPushButton::clicked, page, std::move(onBack));
  layout->addWidget(button, 0, Qt::AlignLeft);
  poster->setParent(page);
  layout->addWidget(poster, 1);
  return page;
}

// Works in stages: the heading with its create buttons is present in each case, then a load or an
// error ends the page early, and only otherwise do the boards follow.
QWidget* WorldbuildingBody::buildBoards(const QString& key) {
  auto* page = new QWidget;
  page->setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(page, QStringLiteral("canvas"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(24, 20, 24, 24);
  layout->setSpacing(16);

  const Boards boards = boardsFor(m_section);
  // The click handlers hand this guarded pointer to coroutines that may still be waiting when the
  // body goes away.
  const QPointer<WorldbuildingBody> self(this);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  auto* title = new ThemedLabel(m_section == kOverview ? QStringLiteral("Worldbuilding Workspace") : m_section, 22,
                                QFont::Bold, primaryText, page);
  title->setObjectName(QStringLiteral("worldbuilding-heading"));
  heading->addWidget(title, 1);
  const QColor accent = ZelkThemeContext::palette().accent;
  if (boards.factions) {
    auto* create = new QPushButton(QStringLiteral("Create Faction"), page);
    create->setObjectName(QStringLiteral("worldbuilding-create-faction"));
    setButtonVariant(create, QStringLiteral("filled"));
    create->setIcon(ZelkIcons::icon(QStringLiteral("workspace_flag"), onAccentForeground(accent), 18));
    connect(create, &QPushButton::clicked, page,
            [self] { async::launchAction(self, QStringLiteral("Create Faction"), createFaction(self)); });
    heading->addWidget(create);
  }
  if (boards.timeline) {
    auto* create = new QPushButton(QStringLiteral("Create Era"), page);
    create->setObjectName(QStringLiteral("worldbuilding-create-era"));
    create->setIcon(ZelkIcons::icon(QStringLiteral("history"), ZelkThemeContext::palette().textPrimary, 18));
    connect(create, &QPushButton::clicked, page,
            [self] { async::launchAction(self, QStringLiteral("Create Era"), createEra(self)); });
    heading->addWidget(create);
  }
  layout->addLayout(heading);

  if (m_state.loading) {
    auto* progress = new QProgressBar(page);
    progress->setObjectName(QStringLiteral("worldbuilding-loading"));
    // A range from 0 to 0 makes the bar a busy indicator, as the load reports no measure of
    // progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(320);
    layout->addWidget(progress, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return page;
  }
  if (m_state.error) {
    auto* message = new ThemedLabel(QStringLiteral("Gagal memuat data worldbuilding."), 14, QFont::Normal, dangerOf, page);
    message->setObjectName(QStringLiteral("worldbuilding-error"));
    // The label stays general; the text taken from the exception is in the tooltip.
    message->setToolTip(*m_state.error);
    layout->addWidget(message);
    auto* retry = new QPushButton(QStringLiteral("Muat ulang"), page);
    retry->setObjectName(QStringLiteral("worldbuilding-reload"));
    // Calls load directly, without refresh's test for absent lists, so it also works when lists
    // from an earlier load are still held.
    connect(retry, &QPushButton::clicked, page,
            [self] { async::launchAction(self, QStringLiteral("Muat ulang"), load(self)); });
    layout->addWidget(retry, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return page;
  }

  const std::optional<SelectionModel> selection = m_providers.read(selectionProvider);
  // Cards are matched by id alone, without regard to the selected asset's type.
  const QString selectedId = selection ? selection->entityId : QString();
  struct Card {
    QString id;
    QString title;
    QString subtitle;
    std::function<void()> tap;
  };
  // One board of cards with its add action; `describe` turns an item into
  // its card.
  const auto addBoard = [&](const QString& title, const char* empty, const char* addLabel,
                            QCoro::Task<void> (*create)(QPointer<WorldbuildingBody>),
                            std::function<void(int, int)> onReorder, const auto& items, auto describe) {
    std::vector<QWidget*> cards;
    // A list that has not been loaded counts as an empty one and gives a board without cards.
    if (items) {
      for (const auto& item : *items) {
        Card c = describe(item);
        cards.push_back(new WorldBoardCard(c.id, c.title, c.subtitle, c.id == selectedId, std::move(c.tap)));
      }
    }
    // The handler keeps addLabel as a bare pointer, so callers have to pass a string literal or
    // other text that outlives the page.
    layout->addWidget(new WorldBoard(
        {title, QString::fromUtf8(empty), QString::fromUtf8(addLabel),
         [self, create, addLabel] { async::launchAction(self, QString::fromUtf8(addLabel), create(self)); },
         std::move(onReorder)},
        std::move(cards), page));
  };
  const auto reorderOf = [this](const QString& boardKey) {
    // The key is captured by value because the parameter is a reference that ends before the first
    // card is moved.
    return [this, boardKey](int from, int to) { reorder(boardKey, from, to); };
  };

  if (boards.organizations) {
    // No organizations are held in the state, so this board has no cards; the empty fields leave
    // out the add label, the add action and the reorder handler.
    layout->addWidget(new WorldBoard(
        {QStringLiteral("Organizations"), QStringLiteral("Belum ada organisasi pada proyek ini."), {}, {}, {}}, {}, page));
  }
  if (boards.factions) {
    addBoard(QStringLiteral("Faction"), "Belum ada faksi. Buat faksi pertama.", "Add the first faction", createFaction,
             reorderOf(BoardOrderStore::kFactionBoard), m_state.factions, [this](const FactionModel& f) {
               // Copied because the tap outlives this call, while the faction it refers to sits in
               // a list that a move or a reload replaces.
               const QString id = f.assetId;
               return Card{id, f.name, f.ideology.trimmed(), [this, id] { selectAsset(id, AssetType::faction); }};
             });
  }
  if (boards.timeline) {
    // Eras have their own reorder handler because their order is stored in each era's orderIndex
    // rather than in the board order store.
    addBoard(QStringLiteral("Timeline"), "Belum ada era pada timeline proyek ini.", "Add the first era", createEra,
             [this](int from, int to) { reorderEras(from, to); }, m_state.eras, [this](const TimelineEraModel& era) {
               const QString id = era.id;
               return Card{id, era.name, era.description.trimmed(), [this, id] { selectAsset(id, AssetType::timeline); }};
             });
  }
  if (boards.lore) {
    // A lore card does not change the selection. It puts the entry, together with the project key,
    // into the provider that buildContent checks first.
    addBoard(kLoreNotes, "Belum ada entri lore pada proyek ini.", "Add the first lore note", createLore,
             reorderOf(BoardOrderStore::kLoreBoard), m_state.lore, [this, key](const LoreEntityRef& entry) {
               return Card{entry.id, entry.name, entry.kind, [this, key, entry] {
                             m_providers.notifier(worldOpenLoreProvider)->set(WorldOpenLore{key, entry});
                           }};
             });
  }
  if (boards.locations) {
    addBoard(QStringLiteral("Locations"), "Belum ada lokasi pada proyek ini.", "Add the first location",
             createLocation, reorderOf(BoardOrderStore::kLocationBoard), m_state.locations,
             [this](const EnvironmentModel& location) {
               const QString id = location.assetId;
               return Card{id, location.name, location.environmentType,
                           [this, id] { selectAsset(id, AssetType::environment); }};
             });
  }
  if (boards.relationships) {
    std::vector<QWidget*> rows;
    // value_or returns a copy that lives as long as the loop, and an unloaded map simply gives no
    // rows.
    for (const CharacterRelationMapEntry& entry :
         m_state.relations.value_or(std::vector<CharacterRelationMapEntry>{})) {
      rows.push_back(relationRow(entry));
    }
    layout->addWidget(new WorldBoard({QStringLiteral("Relationship Map"),
                                      QStringLiteral("Belum ada relasi antar karakter pada proyek ini."), {}, {}, {}},
                                     std::move(rows), page));
  }
  // Takes the spare height, so that a few short boards stay at the top.
  layout->addStretch(1);
  return page;
}

// Does not touch m_assetId: the new selection comes back through setTarget. Does nothing without
// an open project.
void WorldbuildingBody::selectAsset(const QString& id, AssetType type) {
  const auto open = session();
  if (!open) return;
  // Has to be cleared, or tapping the card of the asset just dismissed would do nothing: its id
  // would still equal the held one and the boards would stay.
  if (m_providers.read(worldBoardForProvider)) m_providers.notifier(worldBoardForProvider)->set(std::nullopt);
  m_providers.notifier(selectionProvider)->select(SelectionModel{id, type, open->manifest().projectId()});
}

// Shows the new order at once and saves it in the background. If saving fails, the order on screen
// stays and a notice appears.
void WorldbuildingBody::reorder(const QString& boardKey, int from, int to) {
  const auto open = session();
  if (!open) return;
  QStringList ids;
  if (boardKey == BoardOrderStore::kFactionBoard && m_state.factions) {
    m_state.factions = BoardOrderStore::move(std::move(*m_state.factions), from, to);
    ids = idsOf(*m_state.factions, [](const FactionModel& f) { return f.assetId; });
  } else if (boardKey == BoardOrderStore::kLoreBoard && m_state.lore) {
    m_state.lore = BoardOrderStore::move(std::move(*m_state.lore), from, to);
    ids = idsOf(*m_state.lore, [](const LoreEntityRef& e) { return e.id; });
  } else if (boardKey == BoardOrderStore::kLocationBoard && m_state.locations) {
    m_state.locations = BoardOrderStore::move(std::move(*m_state.locations), from, to);
    ids = idsOf(*m_state.locations, [](const EnvironmentModel& e) { return e.assetId; });
  } else {
    // An unknown board key or a list not yet loaded leaves everything unchanged, so no empty order
    // is written.
    return;
  }
  // The focus follows the moved card to its new place. The clamp covers a target beyond the ends:
  // with three cards, a target of 3 gives index 2. The test for an empty list is needed because
  // the upper bound would otherwise be -1.
  if (!ids.isEmpty()) m_focus = FocusedCard{boardKey, ids.at(std::clamp(to, 0, int(ids.size()) - 1))};
  scheduleRebuild();
  // The paths are taken from the session now, so the order is written to the project in which the
  // card was moved.
  async::launchAction(this, QStringLiteral("Simpan urutan"),
                      saveOrder(this, open->package().root(), open->package().manifestDirectory(), boardKey, ids));
}

// Renumbers the whole list from 0, not just the moved era. With A, B, C at 0, 1, 2, moving C to
// the front gives C 0, A 1, B 2, and all three are saved.
void WorldbuildingBody::reorderEras(int from, int to) {
  const auto open = session();
  if (!open || !m_state.eras) return;
  std::vector<TimelineEraModel> eras = BoardOrderStore::move(std::move(*m_state.eras), from, to);
  for (std::size_t i = 0; i < eras.size(); ++i) eras[i].orderIndex = std::int64_t(i);
  // Assigned as a copy, because the list was moved out above and the local one is handed on to the
  // save below.
  m_state.eras = eras;
  if (!eras.empty()) {
    m_focus = FocusedCard{QStringLiteral("Timeline"), eras[std::size_t(std::clamp(to, 0, int(eras.size()) - 1))].id};
  }
  scheduleRebuild();
  async::launchAction(this, QStringLiteral("Simpan urutan"), saveEraOrder(this, open, std::move(eras)));
}

void WorldbuildingBody::notify(const QString& text) {
  // Without a notice host around the body the text is dropped.
  if (NoticeHost* host = NoticeHost::of(this)) host->show(text);
}

// Reads all lists and publishes them in one go. Callers may pass a body that is already gone; the
// load then ends at once.
QCoro::Task<void> WorldbuildingBody::load(QPointer<WorldbuildingBody> self) {
  if (!self) co_return;
  const auto open = self->session();
  if (!open) co_return;
  // Makes any earlier load stale. If loads 4 and 5 overlap, load 4 finds 5 on resuming and leaves
  // without touching the lists or the loading flag, which now belong to load 5.
  const int generation = ++self->m_loadGeneration;
  self->m_state.loading = true;
  self->m_state.error.reset();
  self->scheduleRebuild();
  const QString projectId = open->manifest().projectId();
  const std::shared_ptr<WorldbuildingServices> services = self->m_providers.read(worldbuildingServicesProvider)(open);
  std::exception_ptr failure;
  try {
    // The reads run one after another into locals. Nothing reaches the state until the last has
    // succeeded, so a failure halfway does not mix old and new lists.
    auto factionsRead = services->listFactions(projectId);
    std::vector<FactionModel> factions = co_await std::move(factionsRead);
    auto erasRead = services->listEras(projectId);
    std::vector<TimelineEraModel> eras = co_await std::move(erasRead);
    auto loreRead = services->loadLoreCatalog(projectId);
    std::vector<LoreEntityRef> lore = co_await std::move(loreRead);
    auto locationsRead = services->listLocations(projectId);
    std::vector<EnvironmentModel> locations = co_await std::move(locationsRead);
    auto relationsRead = services->relationMap(projectId);
    std::vector<CharacterRelationMapEntry> relations = co_await std::move(relationsRead);
    const BoardOrderMap order = BoardOrderStore(open->package().root(), open->package().manifestDirectory()).load();
    // The pointer is tested first, since reading the generation needs a living body.
    if (!self || self->m_loadGeneration != generation) co_return;
    State& state = self->m_state;
    // The saved manual order is applied to factions, lore and locations; eras and relations keep
    // the order the services return.
    state.factions = BoardOrderStore::apply(std::move(factions), order.find(BoardOrderStore::kFactionBoard),
                                            [](const FactionModel& f) { return f.assetId; });
    state.eras = std::move(eras);
    state.lore = BoardOrderStore::apply(std::move(lore), order.find(BoardOrderStore::kLoreBoard),
                                        [](const LoreEntityRef& e) { return e.id; });
    state.locations = BoardOrderStore::apply(std::move(locations), order.find(BoardOrderStore::kLocationBoard),
                                             [](const EnvironmentModel& e) { return e.assetId; });
    state.relations = std::move(relations);
    state.loading = false;
    self->scheduleRebuild();
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // A failure of a stale load is dropped as well, or it would end the progress display of the load
  // that replaced it.
  if (!self || self->m_loadGeneration != generation) co_return;
  self->m_state.loading = false;
  // Lists from an earlier load stay in the state, but the error hides them until a load starts and
  // clears it.
  self->m_state.error = async::failureMessage(failure);
  self->scheduleRebuild();
}

// Owns copies of everything it writes, so the save does not depend on the body; the pointer serves
// only for the notice.
QCoro::Task<void> WorldbuildingBody::saveOrder(QPointer<WorldbuildingBody> self, QString packageRoot,
                                               QString manifestDirectory, QString boardKey, QStringList ids) {
  const BoardOrderStore store(packageRoot, manifestDirectory);
  auto save = store.save(boardKey, ids);
  bool failed = false;
  try {
    co_await std::move(save);
  } catch (...) {
    failed = true;
  }
  if (failed && self) self->notify(QStringLiteral("Urutan kartu gagal disimpan."));
}

// Takes the session as an argument, so the eras go to the project they were moved in even if
// another has been opened since.
QCoro::Task<void> WorldbuildingBody::saveEraOrder(QPointer<WorldbuildingBody> self,
                                                  std::shared_ptr<ProjectSession> session,
                                                  std::vector<TimelineEraModel> eras) {
  if (!self) co_return;
  const std::shared_ptr<WorldbuildingServices> services = self->m_providers.read(worldbuildingServicesProvider)(session);
  auto save = services->saveEras(std::move(eras));
  bool failed = false;
  try {
    co_await std::move(save);
  } catch (...) {
    failed = true;
  }
  if (failed && self) self->notify(QStringLiteral("Urutan kartu gagal disimpan."));
}

// Turns the dialog's signals into a result that can be awaited. Cancelling, destroying the dialog
// and destroying the body all give an empty optional.
QCoro::Task<std::optional<QString>> WorldbuildingBody::askName(QPointer<WorldbuildingBody> self, QString title,
                                                                QString fieldLabel) {
  if (!self) co_return std::nullopt;
  auto* dialog = new WorldNameDialog(title, fieldLabel, self->window());
  const Completer<std::optional<QString>> closed;
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, closed](int result) {
    // An ordinary close reaches both handlers, because deleteLater is followed by destroyed; the
    // test keeps the second from completing the result again.
    if (!closed.isCompleted()) {
      closed.complete(result == QDialog::Accepted ? std::optional(dialog->name()) : std::nullopt);
    }
    dialog->deleteLater();
  });
  // Covers a dialog deleted without being closed, for instance along with its parent window.
  // Without this the waiting coroutine would not resume.
  QObject::connect(dialog, &QObject::destroyed, [closed] {
    if (!closed.isCompleted()) closed.complete(std::nullopt);
  });
  // A body that goes away takes its question with it.
  QObject::connect(self.data(), &QObject::destroyed, dialog, &QDialog::reject);
  // Unlike exec, open returns at once and runs no nested event loop, so the answer has to come
  // through the completer.
  dialog->open();
  auto answer = closed.future();
  co_return co_await answer;
}

// The sequence shared by the four create actions. The request is taken by value because its
// callbacks are used after the dialog has been awaited.
QCoro::Task<bool> WorldbuildingBody::askAndCreate(QPointer<WorldbuildingBody> self, CreateRequest request) {
  if (!self) co_return false;
  // Fetched before the dialog opens, so the item is created in the project that was open when the
  // user asked for it.
  const auto open = self->session();
  if (!open) co_return false;
  auto ask = askName(self, request.title, request.fieldLabel);
  const std::optional<QString> name = co_await std::move(ask);
  // Cancelling ends quietly, without a notice.
  if (!name || !self) co_return false;
  const auto services = self->m_providers.read(worldbuildingServicesProvider)(open);
  std::exception_ptr failure;
  try {
    auto create = request.create(*services, *name, open->manifest().projectId());
    co_await std::move(create);
  } catch (...) {
    failure = std::current_exception();
  }
  // With the body gone the answer is false even if the item was created, as there is nothing left
  // to select or reload.
  if (!self) co_return false;
  if (failure) {
    self->notify(request.failureText(failure, *name));
    co_return false;
  }
  co_return true;
}

namespace {

// Fits a task with a result to the void task that CreateRequest expects. The holder is shared with
// the caller, which reads it after success; if the task throws, the holder keeps its former value.
template <typename T>
QCoro::Task<void> keepResult(QCoro::Task<T> task, std::shared_ptr<T> into) {
  *into = co_await std::move(task);
}

// For actions whose failure text depends on neither the exception nor the entered name.
std::function<QString(std::exception_ptr, const QString&)> fixedText(const char* text) {
  return [text = QString::fromUtf8(text)](std::exception_ptr, const QString&) { return text; };
}

}  // namespace

// The id comes from the service, so it is read from the shared holder once the creation has
// succeeded.
QCoro::Task<void> WorldbuildingBody::createFaction(QPointer<WorldbuildingBody> self) {
  auto faction = std::make_shared<FactionModel>();
  auto create = askAndCreate(self, {QStringLiteral("Create Faction"), QStringLiteral("Faction name"),
                                    [faction](WorldbuildingServices& services, QString name, QString projectId) {
                                      return keepResult(services.createFaction(name, projectId), faction);
                                    },
                                    fixedText("Faksi gagal dibuat. Coba lagi.")});
  const bool created = co_await std::move(create);
  if (!created || !self) co_return;
  // Selected before the reload, so buildContent does not find the faction yet; its sheet can open
  // once the new list has arrived.
  self->selectAsset(faction->assetId, AssetType::faction);
  auto reload = load(self);
  co_await std::move(reload);
}

QCoro::Task<void> WorldbuildingBody::createEra(QPointer<WorldbuildingBody> self) {
  // Made here rather than by the service, so the era can be selected after the reload without a
  // returned value.
  const QString id = uuidV4();
  auto create = askAndCreate(self, {QStringLiteral("Create Era"), QStringLiteral("Era name"),
                                    [self, id](WorldbuildingServices& services, QString name, QString projectId) {
                                      // Runs after the name has been entered, so the count is
                                      // taken then. With three eras numbered 0 to 2 the new one
                                      // gets 3; without a loaded list it gets 0.
                                      TimelineEraModel era;
                                      era.id = id;
                                      era.projectId = projectId;
                                      era.name = name;
                                      // The next place after the eras on the board.
                                      era.orderIndex = self && self->m_state.eras
                                                           ? std::int64_t(self->m_state.eras->size())
                                                           : 0;
                                      return services.saveEra(era);
                                    },
                                    fixedText("Era gagal dibuat. Coba lagi.")});
  const bool created = co_await std::move(create);
  if (!created) co_return;
  // No test of the pointer is needed before this call, since load accepts a null one.
  auto reload = load(self);
  co_await std::move(reload);
  if (self) self->selectAsset(id, AssetType::timeline);
}

// Ends with the reload and leaves the selection as it is, so the new note appears as a card and is
// not opened.
QCoro::Task<void> WorldbuildingBody::createLore(QPointer<WorldbuildingBody> self) {
  auto entry = std::make_shared<LoreEntityRef>();
  const auto failure = [](std::exception_ptr error, const QString& name) {
    try {
      // An exception_ptr reveals its type only when rethrown. A name already taken gets its own
      // text with the name in it; any other error falls through to the general one.
      std::rethrow_exception(error);
    } catch (const LoreEntityExistsError&) {
      return QStringLiteral("Lore \"") + name + QStringLiteral("\" sudah ada.");
    } catch (...) {
    }
    return QStringLiteral("Lore gagal dibuat. Coba lagi.");
  };
  auto create = askAndCreate(self, {QStringLiteral("Create Lore Note"), QStringLiteral("Lore name"),
                                    [entry](WorldbuildingServices& services, QString name, QString projectId) {
                                      return keepResult(services.createLore(name, projectId), entry);
                                    },
                                    failure});
  const bool created = co_await std::move(create);
  if (!created) co_return;
  auto reload = load(self);
  co_await std::move(reload);
}

QCoro::Task<void> WorldbuildingBody::createLocation(QPointer<WorldbuildingBody> self) {
  auto location = std::make_shared<QString>();
  auto create = askAndCreate(self, {QStringLiteral("Create Location"), QStringLiteral("Location name"),
                                    [location](WorldbuildingServices& services, QString name, QString projectId) {
                                      return keepResult(services.createLocation(name, projectId), location);
                                    },
                                    fixedText("Lokasi gagal dibuat. Coba lagi.")});
  const bool created = co_await std::move(create);
  if (!created) co_return;
  auto reload = load(self);
  co_await std::move(reload);
  // Follows the reload, so the list already holds the new card when it is selected. buildContent
  // has no sheet for this asset type and keeps showing boards.
  if (self) self->selectAsset(*location, AssetType::environment);
}

}  // namespace zelk
