// The mode providers and CharacterModeActions over an open session: which
// mode is shown, what a pick stores, creation, the answers without a
// project, and the project's assets read in slices.
#include "character_session_fixture.h"
#include "features/character_mode/application/character_mode_actions.h"
#include "features/character_mode/application/character_mode_providers.h"
#include "features/character/application/character_actions.h"
#include "features/character_mode/data/character_mode_repositories.h"
#include "support/fold_write_hold.h"

#include <QTimer>

#include <functional>

namespace zelk::testing {
namespace {

class CharacterModeProvidersTest : public CharacterSessionTest {
 protected:
  // Reads a provider once its reload has ended. Data alone is not enough: after an invalidation a
  // provider can still hold the earlier value while it reads again, so isLoading must be false
  // too. The result is returned by value, so later changes in the container do not touch it.
  template <typename P>
  auto settled(const P& provider) {
    EXPECT_TRUE(waitUntil([&] {
      const auto state = container->read(provider);
      return state.isData() && !state.isLoading();
    }));
    return *container->read(provider).valueOrNull();
  }
};

TEST(ShownCharacterMode, FollowsSelectionThenMemoryThenDefaultThenFirst) {
  // The last field marks the default, so of the three modes b is the one the fallback looks for.
  // Most lists below put b first; {a, b, c} is the one that tells "the default" from "the first",
  // since there the answer is b although a leads.
  const CharacterMode a{QStringLiteral("a"), QStringLiteral("Alpha"), {}, false};
  const CharacterMode b{QStringLiteral("b"), QStringLiteral("Beta"), {}, true};
  const CharacterMode c{QStringLiteral("c"), QStringLiteral("Gamma"), {}, false};
  const struct {
    const char* name;
    std::vector<CharacterMode> modes;
    std::optional<QString> selected;
    std::optional<QString> remembered;
    std::optional<QString> shown;
  } cases[] = {
      {"the selection wins", {b, a, c}, QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("c")},
      {"a selection of no mode falls to the default", {b, a, c}, QStringLiteral("gone"), QStringLiteral("a"),
       QStringLiteral("b")},
      {"the remembered mode without a selection", {b, a, c}, std::nullopt, QStringLiteral("a"), QStringLiteral("a")},
      {"a remembered id of no mode", {b, a, c}, std::nullopt, QStringLiteral("gone"), QStringLiteral("b")},
      {"the first default", {a, b, c}, std::nullopt, std::nullopt, QStringLiteral("b")},
      {"the first mode without a default", {a, c}, std::nullopt, std::nullopt, QStringLiteral("a")},
      {"an empty list", {}, QStringLiteral("a"), QStringLiteral("a"), std::nullopt},
  };
  // A selection, once made, shuts out the remembered mode even when it names nothing: with {b, a,
  // c}, selected "gone" and remembered "a", the answer is b and not a. The memory counts just
  // while the selection is nullopt.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const std::optional<CharacterMode> shown = shownCharacterMode(test.modes, test.selected, test.remembered);
    // The mode is reduced to its id so that "no mode shown" and "this mode shown" compare as one
    // optional; the empty list expects nullopt even though a selection and a memory are given.
    EXPECT_EQ(shown ? std::optional<QString>(shown->id) : std::nullopt, test.shown);
  }
}

TEST_F(CharacterModeProvidersTest, PicksAreEventsAndAreRememberedWithoutWaiting) {
  openNewProject();
  const QString hero = createCharacter(QStringLiteral("Hero"));
  // A freshly created character already has a mode, so front() has something to return.
  const QString base = settled(characterModesProvider(hero)).front().id;
  int events = 0;
  // Null values are not counted, so a provider that starts out empty cannot raise the number; what
  // is counted is real changes.
  auto subscription = container->listen(characterModeChangedProvider(hero),
                                        [&](const std::optional<CharacterModeChanged>& event) { events += event ? 1 : 0; });
  pickCharacterMode(*container, hero, base);
  // The second pick leaves the selection at the same id and must still be reported. A listener
  // comparing old and new selection would see one change here, where the event provider gives two.
  pickCharacterMode(*container, hero, base);
  EXPECT_EQ(events, 2);
  EXPECT_EQ(container->notifier(selectedCharacterModeProvider(hero))->state(), base);
  // The selection above is set by the time the pick returns, but the memory is written afterwards,
  // so the database is polled through a fresh repository until the id appears.
  EXPECT_TRUE(waitUntil([&] {
    return CharacterModeRepositoryImpl(session()->database()).getLastUsedMode(hero) == std::optional<QString>(base);
  }));
}

TEST_F(CharacterModeProvidersTest, CreateShowsTheNewModeWithoutRememberingIt) {
  openNewProject();
  const QString hero = createCharacter(QStringLiteral("Hero"));
  CharacterModeRepositoryImpl repository(session()->database());
  const QString base = repository.getModes(hero).front().id;
  repository.rememberLastUsedMode(hero, base);
  // Reading the memory here also loads the provider before the creation, so the value it gives
  // later has to have survived the new mode.
  EXPECT_EQ(settled(lastUsedCharacterModeProvider(hero)), base);

  // The task yields the new mode's id. blockingWait returns when the task has finished, so the
  // lists read below can be checked without polling for the row.
  const std::optional<QString> night =
      blockingWait(CharacterModeActions(*container).create(hero, QStringLiteral("Night")));
  ASSERT_TRUE(night.has_value());
  const std::vector<CharacterMode> modes = settled(characterModesProvider(hero));
  EXPECT_EQ(modes.size(), 2u);
  // The three inputs are the mode list, the selection and the memory. The selection holds the new
  // id and the memory still holds base, so the selection has to win for the new mode to be shown.
  const std::optional<CharacterMode> shown = shownCharacterMode(
      modes, container->notifier(selectedCharacterModeProvider(hero))->state(), settled(lastUsedCharacterModeProvider(hero)));
  EXPECT_EQ(shown->id, *night);
  EXPECT_EQ(repository.getLastUsedMode(hero), base);
}

TEST_F(CharacterModeProvidersTest, WithoutAProjectNothingIsCreatedOrListed) {
  package = createPackage();
  // The package exists on disk but no project is opened in the session, which is what the
  // providers and actions must cope with.
  restartWithCharacters();
  CharacterModeActions actions(*container);
  // With no project to write to, both creations finish with nullopt instead of throwing or waiting
  // for a project to open.
  EXPECT_EQ(blockingWait(actions.create(QStringLiteral("hero"), QStringLiteral("Night"))), std::nullopt);
  EXPECT_EQ(blockingWait(actions.createStandaloneAsset(QStringLiteral("Cart"), QStringLiteral("vehicle"), {})),
            std::nullopt);
  // settled demands data, so a provider that reported an error or went on loading would fail here;
  // without a project the lists come back empty and the remembered mode as nullopt.
  EXPECT_TRUE(settled(characterModesProvider(QStringLiteral("hero"))).empty());
  EXPECT_TRUE(settled(characterModeLoadoutProvider(QStringLiteral("mode"))).empty());
  EXPECT_EQ(settled(lastUsedCharacterModeProvider(QStringLiteral("hero"))), std::nullopt);
  EXPECT_TRUE(settled(projectAssetsProvider).empty());
  EXPECT_EQ(container->notifier(selectedCharacterModeProvider(QStringLiteral("hero")))->state(), std::nullopt);
}

TEST_F(CharacterModeProvidersTest, StandaloneAssetsAreTrimmedAndRefreshTheAssetList) {
  openNewProject();
  // The empty list is read first so the provider holds a value. The test never invalidates it, so
  // the one asset found further down shows that the creation itself had the list read again.
  EXPECT_TRUE(settled(projectAssetsProvider).empty());
  const std::optional<db::Asset> cart = blockingWait(CharacterModeActions(*container).createStandaloneAsset(
      QStringLiteral("  Cart  "), QStringLiteral("vehicle"), QStringLiteral(" old ")));
  ASSERT_TRUE(cart.has_value());
  EXPECT_EQ(cart->name(), QStringLiteral("Cart"));
  EXPECT_EQ(cart->description(), QStringLiteral("old"));
  const std::vector<db::Asset> assets = settled(projectAssetsProvider);
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_EQ(assets[0].id(), cart->id());
}

TEST_F(CharacterModeProvidersTest, ProjectAssetsComeInDatabaseOrderAcrossSlices) {
  openNewProject();
  ProjectDatabase& database = session()->database();
  // One transaction around the inserts spares SQLite a commit for each of the 10,000 rows.
  database.transaction([&] {
    // 10,007 is prime and larger than the loop count, so the products leave distinct remainders: i
    // = 0, 1, 2 give the ids 0, 7919 and 5831. The largest product, 9999 × 7919, is about 79
    // million and fits an int.
    for (int i = 0; i < 10'000; ++i) {
      // Ids out of rowid order, so an order by id would show.
      database.execute(QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                      "VALUES (?, ?, ?, 'prop', 0, 0)"),
                       {QString::number((i * 7919) % 10'007), package.projectId(), QString::number(i)});
    }
    // This row belongs to another project. It would make the list one too long if the slices were
    // read without the project filter.
    database.execute(QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                    "VALUES ('elsewhere', 'other', 'x', 'prop', 0, 0)"));
  });
  QStringList expected;
  for (const auto& row : database.query(QStringLiteral("SELECT id FROM assets WHERE project_id = ? ORDER BY rowid"),
                                        {package.projectId()})) {
    expected << sql::toText(row.at(0));
  }
  // A zero-interval timer fires when the event loop gets a turn, so turns counts how often the
  // read gave the thread back.
  int turns = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
  ticker.start(0);
  // The rows were inserted with plain SQL, which tells no provider about them, so the list has to
  // be dropped by hand before it is read.
  container->invalidate(projectAssetsProvider);
  const std::vector<db::Asset> assets = settled(projectAssetsProvider);
  ticker.stop();
  QStringList ids;
  for (const db::Asset& asset : assets) ids << asset.id();
  EXPECT_EQ(ids.size(), 10'000);
  EXPECT_EQ(ids, expected);
  // Three slices: the loop turned between them.
  EXPECT_GE(turns, 2);
}

// Drops a task's result so that tasks of different types fit the one std::function signature in
// the table below. The task is taken by value and so lives in this coroutine's frame until it has
// ended.
template <typename T>
QCoro::Task<void> ended(QCoro::Task<T> task) {
  co_await std::move(task);
}

// A task that has nothing to wait for, used where the action itself returns none.
QCoro::Task<void> done() { co_return; }

// What the screens ask of modes and characters waits for a fold write
// holding the gate as a coroutine does, and lands once it has ended.
TEST_F(CharacterModeProvidersTest, WritesWaitForAHeldFoldWriteWithoutHoldingTheThread) {
  openNewProject();
  const QString hero = createCharacter(QStringLiteral("Hero"));
  const QString doomed = createCharacter(QStringLiteral("Doomed"));
  CharacterModeRepositoryImpl modes(session()->database());
  // The mode and the asset are made before a hold exists, so the cases below have something to act
  // on.
  const QString night = modes.createMode(hero, QStringLiteral("Night"), package.projectId(), m_clock.now());
  const std::optional<db::Asset> rope = blockingWait(
      CharacterModeActions(*container).createStandaloneAsset(QStringLiteral("Rope"), QStringLiteral("prop"), {}));
  ASSERT_TRUE(rope.has_value());
  const auto count = [&](const QString& sql) {
    return sql::toInteger(session()->database().query(sql).at(0).at(0));
  };
  CharacterModeActions actions(*container);
  CharacterActions characters(*container, package.projectId());
  // The cases run in order and lean on one another: the slot is set with quantity 1, raised to 3
  // and then emptied. Moving or dropping one breaks those after it.
  const struct {
    const char* name;
    std::function<QCoro::Task<void>()> act;
    std::function<bool()> landed;
  } cases[] = {
      {"a mode created", [&] { return ended(actions.create(hero, QStringLiteral("Dawn"))); },
       [&] { return count(QStringLiteral("SELECT count(*) FROM character_modes WHERE name = 'Dawn'")) == 1; }},
      {"a slot set", [&] { return actions.setSlot(rope->id(), night, 1, LoadoutSlot::carriedItem); },
       [&] { return count(QStringLiteral("SELECT count(*) FROM character_loadout_entries")) == 1; }},
      {"a quantity changed", [&] { return actions.updateQuantity(rope->id(), night, 3, LoadoutSlot::carriedItem); },
       [&] { return count(QStringLiteral("SELECT sum(quantity) FROM character_loadout_entries")) == 3; }},
      {"a slot emptied", [&] { return actions.removeSlot(rope->id(), night, LoadoutSlot::carriedItem); },
       [&] { return count(QStringLiteral("SELECT count(*) FROM character_loadout_entries")) == 0; }},
      {"a stand-alone asset created",
       [&] { return ended(actions.createStandaloneAsset(QStringLiteral("Kite"), QStringLiteral("vehicle"), {})); },
       [&] { return count(QStringLiteral("SELECT count(*) FROM assets WHERE name = 'Kite'")) == 1; }},
      {"a pick remembered",
       [&] {
         // The pick returns no task and does its remembering in the background, so it is the
         // landed check, not the task, that shows when this write is through.
         pickCharacterMode(*container, hero, night);
         return done();
       },
       [&] { return modes.getLastUsedMode(hero) == std::optional<QString>(night); }},
      {"a character created", [&] { return ended(characters.create(QStringLiteral("Villain"))); },
       [&] { return count(QStringLiteral("SELECT count(*) FROM characters WHERE display_name = 'Villain'")) == 1; }},
      {"a character deleted",
       [&] { return characters.deleteCharacter(doomed, CharacterDeletionDecision::unlink); },
       [&] { return count(QStringLiteral("SELECT count(*) FROM characters WHERE display_name = 'Doomed'")) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The hold is made anew for each case and must be in place before act runs; otherwise the
    // write would go straight through.
    FoldWriteHold fold(session()->database());
    // A QCoro task starts running when it is called, up to its first suspension, so the write has
    // already met the gate when the next line looks.
    QCoro::Task<void> running = c.act();
    EXPECT_TRUE(fold.holding()) << "the write held the thread until the fold's write ended";
    // Checked before the release, so a row left by an earlier case or a write that slipped past
    // the gate would show here.
    EXPECT_FALSE(c.landed());
    fold.release();
    EXPECT_NO_THROW(blockingWait(std::move(running)));
    EXPECT_TRUE(waitUntil(c.landed));
  }
}

}  // namespace
}  // namespace zelk::testing
