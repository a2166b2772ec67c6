// The worldbuilding body over a real open project: what it shows for a
// selection and section, create dialogs, reorders written through, and its
// load failure.
#include "core/crypto/crypto.h"
#include "core/state/provider_container.h"
#include "database/project/project_database.h"
#include "database/project/tables/bible_entries.h"
#include "database/project/tables/bible_timeline.h"
#include "database/project/tables/factions.h"
#include "design_system/notice_host.h"
#include "features/bible/presentation/timeline_era_band.h"
#include "features/bible/presentation/timeline_poster_view.h"
#include "features/worldbuilding/application/board_order_store.h"
#include "features/worldbuilding/application/worldbuilding_services.h"
#include "features/worldbuilding/presentation/world_board.h"
#include "features/worldbuilding/presentation/world_name_dialog.h"
#include "features/worldbuilding/presentation/worldbuilding_body.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/selection/selection_controller.h"
#include "projectsession/session_fixture.h"
#include "support/async/wait_until.h"
#include "support/fold_write_hold.h"
#include "support/sqlite_shell.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;
using testing::readTextFile;
using testing::waitUntil;
using testing::writeTextFile;

// The database services, with eras that fail to load while `failEras` is set.
class FlakyServices final : public WorldbuildingServices {
 public:
  // Keeps a pointer to the flag, not its value, so a test can turn the failure on or off after the
  // services were built. The flag has to outlive this object.
  FlakyServices(std::shared_ptr<WorldbuildingServices> real, const bool* failEras)
      : m_real(std::move(real)), m_failEras(failEras) {}
  QCoro::Task<std::vector<FactionModel>> listFactions(QString p) override { return m_real->listFactions(p); }
  QCoro::Task<std::vector<TimelineEraModel>> listEras(QString p) override {
    // This method is no coroutine, so the throw leaves the call itself, before there is a task to
    // await. The flag is read on each call, which lets a later reload succeed.
    if (*m_failEras) throw StateError(QStringLiteral("eras unavailable"));
    return m_real->listEras(p);
  }
  QCoro::Task<std::vector<LoreEntityRef>> loadLoreCatalog(QString p) override { return m_real->loadLoreCatalog(p); }
  QCoro::Task<std::vector<EnvironmentModel>> listLocations(QString p) override { return m_real->listLocations(p); }
  QCoro::Task<std::vector<CharacterRelationMapEntry>> relationMap(QString p) override {
    return m_real->relationMap(p);
  }
  QCoro::Task<FactionModel> createFaction(QString n, QString p) override { return m_real->createFaction(n, p); }
  QCoro::Task<void> saveEra(TimelineEraModel e) override { return m_real->saveEra(e); }
  QCoro::Task<void> saveEras(std::vector<TimelineEraModel> e) override { return m_real->saveEras(e); }
  QCoro::Task<LoreEntityRef> createLore(QString n, QString p) override { return m_real->createLore(n, p); }
  QCoro::Task<QString> createLocation(QString n, QString p) override { return m_real->createLocation(n, p); }

 private:
  std::shared_ptr<WorldbuildingServices> m_real;
  const bool* m_failEras;
};

// Fixture with a real project open in a container and a bare window to put the body in. Rows go
// straight into the session's database before open() builds the body that loads them, and query()
// then checks what reached the database file.
class WorldbuildingBodyTest : public testing::SessionStoreTest {
 protected:
  // The container comes first because opening the project goes through its providers. The package
  // has to exist before openProject() can be given its id, and the session has to be there before
  // database() or projectId() based helpers are used.
  WorldbuildingBodyTest()
      : container(std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
            projectSessionManagerProvider.overrideWithValue(std::make_shared<ProjectSessionManager>(setup())),
            worldbuildingServicesProvider.overrideWithValue([this](std::shared_ptr<ProjectSession> session) {
              // Wraps the database services of whichever session is passed in and hands over the
              // address of failEras, so the flag set in a test is the one the services read.
              return std::make_shared<FlakyServices>(databaseWorldbuildingServices(std::move(session)), &failEras);
            }),
        })) {
    window.resize(1100, 800);
    // The host is created on the window, where notice() finds it again through NoticeHost::of().
    new NoticeHost(&window);
    package.emplace(createPackage());
    session = blockingWait(container->notifier(projectSessionProvider)->openProject(package->projectId()));
    drainEvents();
  }
  // Deletes the body while the container and the session still exist, then drains events so that
  // work it left queued runs before those members are destroyed.
  ~WorldbuildingBodyTest() override {
    delete m_body;
    drainEvents();
  }

  QString projectId() const { return package->projectId(); }
  ProjectDatabase& database() { return session->database(); }

  void addFaction(const QString& id, const QString& name) {
    database().insert(db::FactionsCompanion::insert(id, projectId(), name));
  }
  // The index is the era's place on the timeline. Callers number from 0 without gaps, so a new era
  // is expected at the count of those already there.
  void addEra(const QString& id, const QString& name, int index) {
    database().insert(db::TimelineErasCompanion::insert(id, projectId(), name, index));
  }
  void addLore(const QString& id, const QString& title) {
    // One fixed time serves for both stamps of every entry, so no result can depend on the clock
    // or on which entry is newer.
    const DateTime now = DateTime::fromSecondsSinceEpoch(1'700'000'000, true);
    database().insert(db::BibleEntriesCompanion::insert(id, projectId(), QStringLiteral("lore"), title, now, now));
  }

  // Replaces the current body with a new one on the same container and window, so what the new
  // body still knows must have been kept outside the old one. The returned pointer is good until
  // the next open().
  WorldbuildingBody* open(const QString& section, std::optional<QString> assetId = std::nullopt,
                          AssetType type = AssetType::faction) {
    delete m_body;
    m_body = new WorldbuildingBody(*container, std::move(assetId), type, section, &window);
    m_body->resize(window.size());
    window.show();
    // EXPECT and not ASSERT, since a fatal assertion cannot return from a function that has a
    // value to give. After a timeout the test goes on with the body as it is.
    EXPECT_TRUE(waitUntil([this] { return !m_body->isLoading(); }));
    drainEvents();
    return m_body;
  }
  // Changes what the body is told to show and leaves the selection provider alone. Use select()
  // where both have to agree.
  void retarget(std::optional<QString> assetId, AssetType type, const QString& section) {
    m_body->setTarget(std::move(assetId), type, section);
    drainEvents();
  }
  // Sets the selection in the provider and then hands the same id to the body, keeping its
  // section. The two are separate inputs, and neither helper call assumes that one updates the
  // other.
  void select(const QString& id, AssetType type) {
    container->notifier(selectionProvider)->select(SelectionModel{id, type, projectId()});
    m_body->setTarget(id, type, m_body->section());
    drainEvents();
  }

  template <typename W = QWidget>
  W* find(const QString& name) const {
    // Searches the whole tree under the body by object name and type, and gives nullptr when
    // nothing fits. Hidden widgets are found as well.
    return m_body->findChild<W*>(name);
  }
  // Which sheet is on screen, or "boards".
  QString shown() const {
    // Goes by the names of existing widgets, not by visibility, so a sheet that was left must no
    // longer be a child of the body. "boards" is the answer when no sheet is found; it does not
    // prove that a board is there.
    for (auto* widget : m_body->findChildren<QWidget*>()) {
      const QString name = widget->objectName();
      for (const char* prefix : {"faction-sheet-", "era-sheet-", "lore-sheet-"}) {
        if (name.startsWith(QLatin1String(prefix))) return name;
      }
    }
    return QStringLiteral("boards");
  }
  // The card keys of one board, first card first.
  QStringList cardsOf(const QString& board) const {
    QStringList keys;
    // A missing board and a board without cards both give an empty list. The order is the one in
    // which findChildren() meets the cards, so moving a card has to change the order of the
    // widgets too.
    if (auto* b = find<WorldBoard>(QStringLiteral("world-board-") + board)) {
      for (auto* card : b->findChildren<WorldBoardCard*>()) keys << card->key();
    }
    return keys;
  }
  void click(const QString& name) {
    // The assertion ends this helper and not the calling test, which carries on after a failure.
    // The same holds for the other helpers that assert.
    auto* button = find<QPushButton>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    drainEvents();
  }
  void tapCard(const QString& board, const QString& key) {
    auto* b = find<WorldBoard>(QStringLiteral("world-board-") + board);
    ASSERT_NE(b, nullptr);
    auto* card = b->findChild<WorldBoardCard*>(QStringLiteral("world-board-card-") + key);
    ASSERT_NE(card, nullptr);
    // Sends a real press and release to the middle of the card, where click() triggers a button
    // directly.
    QTest::mouseClick(card, Qt::LeftButton);
    drainEvents();
  }
  // Alt+arrow on whatever holds the focus.
  void moveFocused(Qt::Key key) {
    // Asks the window and not the application: a window remembers its focused child even while it
    // is not the active one. Asking anew for each key also shows whether the focus followed a
    // moved card.
    QWidget* focused = window.focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, Qt::AltModifier);
    drainEvents();
  }
  WorldNameDialog* dialog() const { return window.findChild<WorldNameDialog*>(); }
  // Replaces the text of the open dialog and presses its create button. The dialog may stay open
  // afterwards, as it does for a blank name, so callers wait for it to go.
  void answer(const QString& name) {
    ASSERT_NE(dialog(), nullptr);
    dialog()->field()->setText(name);
    dialog()->createButton()->click();
    drainEvents();
  }
  // Gives a null string when no notice is up. Qt compares null and empty strings as equal, so a
  // notice with empty text counts the same as none.
  QString notice() const {
    ZelkNotice* current = NoticeHost::of(&window)->current();
    return current ? current->findChild<QLabel*>()->text() : QString();
  }
  // Reads the database file by its path instead of through the open session, so a check sees what
  // was written and not what the body holds in memory. The trim removes the line end of the
  // output.
  QString query(const QString& sql) { return testing::sqliteShell(package->databaseFile(), sql).trimmed(); }

  // Declared before the container, whose services keep its address, so it is destroyed after them.
  bool failEras = false;
  std::unique_ptr<ProviderContainer> container;
  std::optional<ProjectPackage> package;
  std::shared_ptr<ProjectSession> session;
  // Declared after the container and the session, so the window and any widget left in it are
  // destroyed before the two.
  QWidget window;
  // Deleted by open() and by the destructor. Starting at null makes the first delete do nothing.
  WorldbuildingBody* m_body = nullptr;
};

TEST_F(WorldbuildingBodyTest, NewEraTakesTheNextIndexAndEraMovesRewriteEveryIndex) {
  // Eras 0 to 3 take the indexes 0 to 3, which makes 4 the next free one.
  for (int i = 0; i < 4; ++i) addEra(QStringLiteral("era-%1").arg(i), QStringLiteral("Era %1").arg(i), i);
  open(QStringLiteral("Timeline"));
  EXPECT_EQ(cardsOf(QStringLiteral("Timeline")), (QStringList{"era-0", "era-1", "era-2", "era-3"}));

  click(QStringLiteral("worldbuilding-create-era"));
  answer(QStringLiteral("   "));
  ASSERT_NE(dialog(), nullptr) << "a blank name keeps the dialog open";
  EXPECT_TRUE(dialog()->isVisible());
  answer(QStringLiteral("  Age of Ash "));
  // Waits for the dialog object to be gone, not just hidden, because dialog() finds hidden ones
  // too.
  ASSERT_TRUE(waitUntil([this] { return dialog() == nullptr; }));
  drainEvents();

  // The shell parts columns with "|", so "4||1" reads as index 4, a description that prints as
  // nothing, and a start label that is NULL. The exact match on the name also proves that the
  // blanks around it were cut.
  EXPECT_EQ(query(QStringLiteral("SELECT order_index, description, start_label IS NULL FROM timeline_eras "
                                 "WHERE name = 'Age of Ash';")),
            QStringLiteral("4||1"));
  const QStringList cards = cardsOf(QStringLiteral("Timeline"));
  ASSERT_EQ(cards.size(), 5);
  // The id was generated, so it is taken from the last card, where index 4 puts the new era.
  const QString created = cards.last();
  const std::optional<SelectionModel> selection = container->read(selectionProvider);
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection->entityId, created);
  EXPECT_EQ(selection->type, AssetType::timeline);

  // Move the new era to the front by keys: every era gets its new place.
  auto* card = find<WorldBoardCard>(QStringLiteral("world-board-card-") + created);
  ASSERT_NE(card, nullptr);
  card->setFocus(Qt::TabFocusReason);
  // The card starts at place 4 of 0 to 4, so four steps left bring it to place 0. Each step relies
  // on the focus staying with the card.
  for (int i = 0; i < 4; ++i) moveFocused(Qt::Key_Left);
  EXPECT_EQ(cardsOf(QStringLiteral("Timeline")), (QStringList{created, "era-0", "era-1", "era-2", "era-3"}));
  // The inner query sorts by the stored index before the names are joined, so this checks the
  // written order, not just the one on the board.
  EXPECT_EQ(query(QStringLiteral("SELECT group_concat(name, ',') FROM "
                                 "(SELECT name FROM timeline_eras ORDER BY order_index);")),
            QStringLiteral("Age of Ash,Era 0,Era 1,Era 2,Era 3"));
}

TEST_F(WorldbuildingBodyTest, LoreMovesByKeyboardWriteOnlyTheLoreMember) {
  addLore(QStringLiteral("a"), QStringLiteral("Alpha"));
  addLore(QStringLiteral("b"), QStringLiteral("Beta"));
  addLore(QStringLiteral("g"), QStringLiteral("Gamma"));
  const QString file = package->manifestDirectory() + QStringLiteral("/board_order.json");
  // The file already holds orders for two other boards, with ids that have no rows here. They have
  // to come through the write unchanged.
  writeTextFile(file, R"({"Faction":["f2","f1"],"Locations":["e1"]})");
  open(QStringLiteral("Lore Notes"));
  ASSERT_EQ(cardsOf(QStringLiteral("Lore Notes")), (QStringList{"a", "b", "g"}));

  // The row goes from a,b,g to b,a,g with Right and to b,g,a with Down, which also moves one place
  // on. The third key finds the card last and changes nothing.
  find<WorldBoardCard>(QStringLiteral("world-board-card-a"))->setFocus(Qt::TabFocusReason);
  moveFocused(Qt::Key_Right);
  // The focus stays on the moved card, so a held key moves it on.
  moveFocused(Qt::Key_Down);
  moveFocused(Qt::Key_Right);  // already last: nothing
  EXPECT_EQ(cardsOf(QStringLiteral("Lore Notes")), (QStringList{"b", "g", "a"}));
  // The order is written in the background, so the file is read once no folder has a write
  // pending. Reading sooner could give the old content.
  ASSERT_TRUE(waitUntil([] { return BoardOrderStore::pendingFolderCount() == 0; }));
  // Compares bytes, so the two older members, their order and the compact form all count, with the
  // lore order as the added member.
  EXPECT_EQ(readTextFile(file), QByteArray(R"({"Faction":["f2","f1"],"Locations":["e1"],"Lore Notes":["b","g","a"]})"));

  // A new body reads the manual order back.
  open(QStringLiteral("Lore Notes"));
  EXPECT_EQ(cardsOf(QStringLiteral("Lore Notes")), (QStringList{"b", "g", "a"}));
}

TEST_F(WorldbuildingBodyTest, SheetsFollowSelectionSectionAndWhatWasLeftOpen) {
  addFaction(QStringLiteral("f1"), QStringLiteral("Iron Court"));
  addEra(QStringLiteral("e1"), QStringLiteral("Dawn"), 0);
  addEra(QStringLiteral("e2"), QStringLiteral("Dusk"), 1);
  addLore(QStringLiteral("l1"), QStringLiteral("Old Songs"));
  open(QStringLiteral("Faction"));

  // The rows run in order on one body, so a row expecting "boards" after a sheet also checks that
  // the earlier sheet was taken down. Id "gone" has no row in the database.
  const struct {
    const char* name;
    std::optional<QString> assetId;
    AssetType type;
    QString section;
    QString shown;
  } cases[] = {
      {"nothing selected", std::nullopt, AssetType::faction, "Faction", "boards"},
      {"faction under Faction", "f1", AssetType::faction, "Faction", "faction-sheet-f1"},
      {"faction under Overview", "f1", AssetType::faction, "Overview", "faction-sheet-f1"},
      {"faction under Timeline", "f1", AssetType::faction, "Timeline", "boards"},
      {"faction not loaded", "gone", AssetType::faction, "Factions", "boards"},
      {"era under Timeline", "e1", AssetType::timeline, "Timeline", "era-sheet-e1"},
      {"era under Faction", "e1", AssetType::timeline, "Faction", "boards"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    retarget(c.assetId, c.type, c.section);
    EXPECT_EQ(shown(), c.shown);
  }

  // Choosing another era in the sheet's era band selects it and shows its
  // poster.
  retarget(QStringLiteral("e1"), AssetType::timeline, QStringLiteral("Timeline"));
  auto* poster = find<TimelinePosterView>(QStringLiteral("era-sheet-e1"));
  ASSERT_NE(poster, nullptr);
  auto* card = poster->band()->findChild<TimelineEraCard*>(QStringLiteral("timeline-era-band-e2"));
  ASSERT_NE(card, nullptr);
  card->click();
  drainEvents();
  EXPECT_EQ(container->read(selectionProvider)->entityId, QStringLiteral("e2"));
  // The band click was seen in the provider. The body is still given its target from outside, so
  // e2 is handed over here before its sheet is expected.
  select(QStringLiteral("e2"), AssetType::timeline);
  EXPECT_EQ(shown(), QStringLiteral("era-sheet-e2"));

  // "All factions" leaves the sheet while the faction stays selected and
  // highlighted; tapping its card brings the sheet back.
  retarget(QStringLiteral("f1"), AssetType::faction, QStringLiteral("Faction"));
  // retarget() left e2 in the provider, so f1 is selected there too before the test looks at its
  // highlighted card.
  select(QStringLiteral("f1"), AssetType::faction);
  click(QStringLiteral("worldbuilding-sheet-back"));
  EXPECT_EQ(shown(), QStringLiteral("boards"));
  EXPECT_TRUE(find<WorldBoardCard>(QStringLiteral("world-board-card-f1"))->isSelected());
  // Neither the target nor the selection changes with this tap, so the sheet must come back from
  // the tap itself and not from a change of selection.
  tapCard(QStringLiteral("Faction"), QStringLiteral("f1"));
  EXPECT_EQ(shown(), QStringLiteral("faction-sheet-f1"));

  // A lore sheet outlives a trip to another section and a new body.
  retarget(std::nullopt, AssetType::faction, QStringLiteral("Lore Notes"));
  // The target holds no asset here, so the lore sheet opens from the tap alone.
  tapCard(QStringLiteral("Lore Notes"), QStringLiteral("l1"));
  EXPECT_EQ(shown(), QStringLiteral("lore-sheet-l1"));
  retarget(std::nullopt, AssetType::faction, QStringLiteral("Faction"));
  EXPECT_EQ(shown(), QStringLiteral("boards"));
  // open() deletes the old body and passes no asset, so the sheet can return just from state kept
  // outside the body.
  open(QStringLiteral("Lore Notes"));
  EXPECT_EQ(shown(), QStringLiteral("lore-sheet-l1"));
  click(QStringLiteral("worldbuilding-sheet-back"));
  EXPECT_EQ(shown(), QStringLiteral("boards"));

  // Organizations: its heading and one board with only its message.
  retarget(std::nullopt, AssetType::faction, QStringLiteral("Organizations"));
  EXPECT_EQ(m_body->findChildren<WorldBoard*>().size(), 1);
  EXPECT_NE(find(QStringLiteral("world-board-first-slot-Organizations")), nullptr);
  EXPECT_EQ(find(QStringLiteral("worldbuilding-create-faction")), nullptr);
}

TEST_F(WorldbuildingBodyTest, FailedLoadShowsRetryAndDuplicateLoreGetsItsOwnNotice) {
  // The two blanks between the words are deliberate: the name typed below has one, and it must
  // still count as the same title.
  addLore(QStringLiteral("l1"), QStringLiteral("Old  Songs"));
  // Any entity of the lore catalogue takes its name, not only lore.
  database().execute(QStringLiteral("INSERT INTO species (asset_id, project_id, name) VALUES ('s1', ?, 'Dragon')"),
                     {projectId()});
  // Set before open(), since the first load runs there. A failed load has to end the loading state
  // as well, or open() would wait until its timeout.
  failEras = true;
  open(QStringLiteral("Overview"));
  auto* error = find<QLabel>(QStringLiteral("worldbuilding-error"));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), QStringLiteral("Gagal memuat data worldbuilding."));
  // Failing eras are enough to keep the faction board away, although the factions themselves could
  // be read.
  EXPECT_EQ(find(QStringLiteral("world-board-Faction")), nullptr);

  failEras = false;
  click(QStringLiteral("worldbuilding-reload"));
  ASSERT_TRUE(waitUntil([this] { return find(QStringLiteral("world-board-Faction")) != nullptr; }));
  EXPECT_EQ(m_body->findChildren<WorldBoard*>().size(), 6);

  // " old songs" matches "Old  Songs" once outer blanks, case and runs of blanks are levelled. The
  // notice quotes the typed name after trimming, not the stored one. "Sea Charts" is new and
  // brings no notice.
  const struct {
    QString name;
    QString notice;
  } cases[] = {
      {QStringLiteral(" old songs"), QStringLiteral("Lore \"old songs\" sudah ada.")},
      {QStringLiteral("dragon"), QStringLiteral("Lore \"dragon\" sudah ada.")},
      {QStringLiteral("Sea Charts"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // Empties the notice of the case before, so that text left over from it cannot pass for this
    // one.
    NoticeHost::of(&window)->show(QString());
    find<QWidget>(QStringLiteral("world-board-add-Lore Notes"))->setFocus();
    // Opens the dialog by Space on the board's add slot, which covers the keyboard path that a
    // mouse click would miss.
    QTest::keyClick(find<QWidget>(QStringLiteral("world-board-add-Lore Notes")), Qt::Key_Space);
    drainEvents();
    answer(c.name);
    ASSERT_TRUE(waitUntil([this] { return dialog() == nullptr && !m_body->isLoading(); }));
    drainEvents();
    EXPECT_EQ(notice(), c.notice);
  }
  // Just the new title was added: both refused names wrote nothing, and the stored title keeps its
  // two blanks.
  EXPECT_EQ(query(QStringLiteral("SELECT group_concat(title, '|') FROM bible_entries;")),
            QStringLiteral("Old  Songs|Sea Charts"));
}

TEST_F(WorldbuildingBodyTest, CreateFactionAddsItsCardAndRefusesATakenName) {
  addFaction(QStringLiteral("f1"), QStringLiteral("The Guild"));
  open(QStringLiteral("Faction"));
  EXPECT_EQ(cardsOf(QStringLiteral("Faction")), QStringList{"f1"});
  click(QStringLiteral("worldbuilding-create-faction"));
  // Differs from "The Guild" in case and outer blanks alone, so it has to be refused as taken. The
  // dialog closes even so, and the board keeps its one card.
  answer(QStringLiteral(" the guild "));
  ASSERT_TRUE(waitUntil([this] { return dialog() == nullptr && !m_body->isLoading(); }));
  drainEvents();
  EXPECT_EQ(cardsOf(QStringLiteral("Faction")), QStringList{"f1"});

  click(QStringLiteral("worldbuilding-create-faction"));
  answer(QStringLiteral(" Wardens "));
  ASSERT_TRUE(waitUntil([this] { return dialog() == nullptr && !m_body->isLoading(); }));
  // The end of loading does not by itself say that the cards were laid out again, so the second
  // card is waited for separately.
  ASSERT_TRUE(waitUntil([this] { return cardsOf(QStringLiteral("Faction")).size() == 2; }));
  const QString created = query(QStringLiteral("SELECT asset_id FROM factions WHERE name = 'Wardens';"));
  EXPECT_TRUE(cardsOf(QStringLiteral("Faction")).contains(created));
}

TEST_F(WorldbuildingBodyTest, CreateLocationMakesAnEnvironmentWithItsProfilesAndFolders) {
  open(QStringLiteral("Locations"));
  // A board without cards has a first slot that also works as its create button, so no toolbar
  // button is needed here.
  auto* add = find(QStringLiteral("world-board-first-slot-Locations"));
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
  drainEvents();
  answer(QStringLiteral("Dermaga"));
  ASSERT_TRUE(waitUntil([this] { return dialog() == nullptr && cardsOf(QStringLiteral("Locations")).size() == 1; }));
  const QString id = cardsOf(QStringLiteral("Locations")).front();
  // The parts are the type, the weather profile with its default mark, the lighting profile and
  // the number of physics profiles. With a weather or lighting profile missing, group_concat gives
  // NULL, and joining with NULL would turn the whole result empty.
  EXPECT_EQ(query(QStringLiteral("SELECT e.environment_type || ';' || (SELECT group_concat(name || '/' || "
                                 "weather_preset || '/' || is_default) FROM environment_weather_profiles WHERE "
                                 "environment_id = e.asset_id) || ';' || (SELECT group_concat(name || '/' || "
                                 "time_preset) FROM environment_lighting_profiles WHERE environment_id = e.asset_id) "
                                 "|| ';' || (SELECT COUNT(*) FROM environment_physics_profiles WHERE environment_id = "
                                 "e.asset_id) FROM environments e WHERE e.asset_id = '%1';")
                      .arg(id)),
            QStringLiteral("custom;Default/clear/1;Default/noon;1"));
  // Checking the deepest folder covers its parents as well.
  EXPECT_TRUE(QDir(package->assetsDirectory() + QStringLiteral("/environments/") + id +
                   QStringLiteral("/references/continuity"))
                  .exists());
}

// Drops the result of a task, so that creates returning different types fit the one function type
// in the case table. An exception still passes through the co_await to whoever waits.
template <typename T>
QCoro::Task<void> ended(QCoro::Task<T> task) {
  co_await std::move(task);
}

// Each write of the services waits for a fold write holding the gate as a
// coroutine does, and lands once it has ended.
TEST_F(WorldbuildingBodyTest, WritesWaitForAHeldFoldWriteWithoutHoldingTheThread) {
  // Built straight on the session, without the flaky wrapper, as the gate is what this test is
  // about.
  const std::shared_ptr<WorldbuildingServices> services = databaseWorldbuildingServices(session);
  const auto era = [this](const QString& id, int index) {
    TimelineEraModel model;
    model.id = id;
    model.projectId = projectId();
    model.name = id;
    model.orderIndex = index;
    return model;
  };
  const auto count = [this](const QString& sql) { return query(sql).toInt(); };
  // The order of the rows matters: "an era" expects an empty table and saves dawn at 0, and "eras
  // in order" then moves that same dawn to 1 behind dusk.
  const struct {
    const char* name;
    std::function<QCoro::Task<void>()> act;
    std::function<bool()> landed;
  } cases[] = {
      {"a faction", [&] { return ended(services->createFaction(QStringLiteral("Wardens"), projectId())); },
       [&] { return count(QStringLiteral("SELECT count(*) FROM factions WHERE name = 'Wardens';")) == 1; }},
      {"an era", [&] { return services->saveEra(era(QStringLiteral("dawn"), 0)); },
       [&] { return count(QStringLiteral("SELECT count(*) FROM timeline_eras;")) == 1; }},
      {"eras in order",
       [&] { return services->saveEras({era(QStringLiteral("dusk"), 0), era(QStringLiteral("dawn"), 1)}); },
       [&] { return count(QStringLiteral("SELECT order_index FROM timeline_eras WHERE id = 'dawn';")) == 1; }},
      {"a lore entry", [&] { return ended(services->createLore(QStringLiteral("Tides"), projectId())); },
       [&] { return count(QStringLiteral("SELECT count(*) FROM bible_entries WHERE title = 'Tides';")) == 1; }},
      {"a location", [&] { return ended(services->createLocation(QStringLiteral("Dermaga"), projectId())); },
       [&] { return count(QStringLiteral("SELECT count(*) FROM environments;")) == 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the gate before the write starts. Each case has a hold of its own, so none depends on
    // the release of the one before.
    testing::FoldWriteHold fold(database());
    QCoro::Task<void> running = c.act();
    // A QCoro task starts running when it is called, so act() has already gone as far as it could.
    // It must have returned with the fold still holding.
    EXPECT_TRUE(fold.holding()) << "the write held the thread until the fold's write ended";
    EXPECT_FALSE(c.landed());
    // The release has to come before the wait below, or the write would be waited for while it
    // waits for the gate.
    fold.release();
    EXPECT_NO_THROW(blockingWait(std::move(running)));
    EXPECT_TRUE(c.landed());
  }
}

}  // namespace
}  // namespace zelk
