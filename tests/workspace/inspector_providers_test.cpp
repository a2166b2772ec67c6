// What the per-kind inspectors read from an open project, which inspector a
// selection gets, and that committed changes reach the column.
#include "features/inspector/application/inspector_providers.h"
#include "features/inspector/domain/inspector_format.h"
#include "features/inspector/presentation/inspector_resolver.h"
#include "features/relations/application/relation_command.h"
#include "features/relations/application/relation_repository.h"
#include "features/story/application/story_inspector_providers.h"
#include "features/story/presentation/story_inspector.h"
#include "inspector_fixture.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/selection/selection_model.h"
#include "support/async/wait_until.h"

namespace zelk::testing {
namespace {

// Rows seeded through this fixture go in as plain SQL and not through the command bus, so a
// provider that has already been read may still show the old state. The tests therefore seed first
// and read after, or commit a command when they want a fresh read.
class InspectorProvidersTest : public InspectorProjectTest {
 protected:
  // Blocks on the provider's future, so a test gets the finished value and never a loading state.
  // It returns the value alone and hands back no subscription; a test that follows later changes
  // has to listen by itself.
  template <typename P>
  auto value(const P& provider) {
    return blockingWait(container->future(provider));
  }
  // The asset row goes in first and the weapon row reuses its id. Each entry of `defaults` makes
  // one variant, flagged as default or not; an empty list gives a weapon with no variants at all.
  void weapon(const QString& id, std::optional<double> length, const std::vector<bool>& defaults) {
    asset(id, "Fang", "weapon");
    session->database().execute(
        QStringLiteral("INSERT INTO weapons (asset_id, project_id, name, weapon_type, primary_material, length_mm) "
                       "VALUES (?, ?, 'Fang', 'Sword', '', ?)"),
        {id, projectId(), length});
    // The index counts from 0 in the id and from 1 in the name: for "w1" the second flag makes the
    // row "w11" called "Variant 2".
    for (std::size_t index = 0; index < defaults.size(); ++index) {
      session->database().execute(
          QStringLiteral("INSERT INTO weapon_variants (id, weapon_id, name, is_default) VALUES (?, ?, ?, ?)"),
          {id + QString::number(index), id, QStringLiteral("Variant %1").arg(index + 1), bool(defaults[index])});
    }
  }
};

TEST_F(InspectorProvidersTest, TheWeaponReadsItsLengthAndDefaultVariant) {
  // In w1 only the second flag is set, so a reader that simply took the first variant would fail.
  // In w2 there are variants but no default, and in w3 there are no variants: both must give the
  // dash. The lengths fix one decimal, 850.0 included.
  const struct {
    const char* id;
    std::optional<double> length;
    std::vector<bool> defaults;
    QString lengthText;
    QString variant;
  } cases[] = {{"w1", 850.0, {false, true, false}, "850.0 mm", "Variant 2"},
               {"w2", std::nullopt, {false, false}, "—", "—"},
               {"w3", 1234.5, {}, "1234.5 mm", "—"}};
  // The weapons pile up in one project, all named "Fang", so from the second case on the provider
  // must pick its rows by id.
  for (const auto& [id, length, defaults, lengthText, variant] : cases) {
    weapon(QString::fromLatin1(id), length, defaults);
    const std::optional<WeaponInspectorData> data = value(weaponInspectorProvider(QString::fromLatin1(id)));
    // An assertion that stops the test, since the lines below look inside the optional.
    ASSERT_TRUE(data.has_value()) << id;
    EXPECT_EQ(data->lengthText, lengthText) << id;
    EXPECT_EQ(data->defaultVariant, variant) << id;
    EXPECT_EQ(data->primaryMaterial, "") << "an empty material stays empty";
  }
  // An unknown id is an empty optional, not an error.
  EXPECT_FALSE(value(weaponInspectorProvider(QStringLiteral("missing"))).has_value());
}

TEST_F(InspectorProvidersTest, CommittedChangesReachTheInspectorWithoutAnInvalidation) {
  asset("d1", "Cloak", "wardrobe");
  asset("c1", "Ilse", "character");
  session->database().execute(QStringLiteral("INSERT INTO wardrobes (asset_id, project_id, name, category) "
                                             "VALUES ('d1', ?, 'Cloak', 'Outerwear')"),
                              {projectId()});
  // Watched, as the inspector on screen watches them.
  auto wardrobe = container->listen(wardrobeInspectorProvider(QStringLiteral("d1")), [](const auto&) {});
  // Both subscriptions are held in locals until the test ends. Their callbacks do nothing, because
  // the test reads the states itself.
  auto details = container->listen(characterInspectorDetailsProvider(QStringLiteral("c1")), [](const auto&) {});
  drainEvents();
  // Gives -1 while there is no value or the value is an empty optional, so an inspector that has
  // not loaded cannot pass for one with zero relations.
  const auto incoming = [this] {
    const auto state = container->read(wardrobeInspectorProvider(QStringLiteral("d1")));
    return state.valueOrNull() && *state.valueOrNull() ? (*state.valueOrNull())->incomingRelationCount : -1;
  };
  EXPECT_EQ(incoming(), 0);
  EXPECT_EQ(container->read(wardrobeInspectorProvider(QStringLiteral("d1"))).valueOrNull()->value().variantNames.size(),
            0u);

  // The relation runs from c1 to d1, so it is an incoming one for the wardrobe item. It is made by
  // a command and not by SQL, because the commit is what the watchers must notice.
  auto command = RelationCommand::create(QStringLiteral("relation.create:c1:1"), projectId(),
                                         std::make_shared<RelationRepositoryImpl>(session->database()),
                                         QStringLiteral("c1"), QStringLiteral("d1"), AssetRelationType::wears);
  // Waiting covers the command only; the events drained after it give the watching providers their
  // turn to read again.
  blockingWait(session->mutationRuntime().bus().execute(command));
  drainEvents();
  EXPECT_EQ(incoming(), 1);

  // The character's details are read again on the next committed change
  // (here an undo), so a rename made meanwhile shows.
  session->database().execute(QStringLiteral("UPDATE assets SET name = 'Ilse Varn' WHERE id = 'c1'"));
  // The undo does two jobs: it takes the relation away, so the count falls from 1 to 0, and it is
  // the committed change that makes the details pick up the new name.
  blockingWait(session->mutationRuntime().bus().undo());
  drainEvents();
  EXPECT_EQ(incoming(), 0);
  // The details list the snapshots off the UI thread first.
  ASSERT_TRUE(waitUntil(
      [this] { return !container->read(characterInspectorDetailsProvider(QStringLiteral("c1"))).isLoading(); }));
  const auto state = container->read(characterInspectorDetailsProvider(QStringLiteral("c1")));
  ASSERT_NE(state.valueOrNull(), nullptr);
  EXPECT_EQ(state.valueOrNull()->name, "Ilse Varn");
  // The fixture stores 7 March as created and 9 March as updated, so mixing up the two dates would
  // show here.
  EXPECT_EQ(inspectorDateLabel(state.valueOrNull()->createdAt), "2025-03-07");
}

// No asset rows are seeded here: the choice must come from the selection's type and project alone.
TEST_F(InspectorProvidersTest, EachSelectionGetsTheInspectorOfItsKind) {
  const std::optional<QString> open = projectId();
  // A selection naming another project gets the empty inspector, while one naming no project is
  // taken as belonging to the open one. A prop maps to the item inspector and a faction to the
  // plain asset row.
  const struct {
    std::optional<SelectionModel> selection;
    const char* inspector;
  } cases[] = {
      {std::nullopt, "empty-inspector"},
      {SelectionModel{"c1", AssetType::character, projectId()}, "character-inspector"},
      {SelectionModel{"c1", AssetType::character, QStringLiteral("other-project")}, "empty-inspector"},
      {SelectionModel{"c1", AssetType::character, std::nullopt}, "character-inspector"},
      {SelectionModel{"d1", AssetType::wardrobe, projectId()}, "wardrobe-inspector"},
      {SelectionModel{"p1", AssetType::prop, projectId()}, "item-inspector"},
      {SelectionModel{"w1", AssetType::weapon, projectId()}, "weapon-inspector"},
      {SelectionModel{"f1", AssetType::faction, projectId()}, "asset-row-inspector"},
      {SelectionModel{"e1", AssetType::environment, projectId()}, "environment-inspector"},
      {SelectionModel{"s1", AssetType::story, projectId()}, "story-inspector"},
  };
  for (const auto& [selection, inspector] : cases) {
    // The widget has no parent, so the pointer owns it and deletes it before the next case.
    std::unique_ptr<QWidget> shown(InspectorResolver::inspectorFor(*container, selection, open));
    EXPECT_EQ(shown->objectName(), QString::fromLatin1(inspector));
  }
  // The same selection gave the character inspector above; only the open project is gone.
  std::unique_ptr<QWidget> closed(InspectorResolver::inspectorFor(
      *container, SelectionModel{"c1", AssetType::character, projectId()}, std::nullopt));
  EXPECT_EQ(closed->objectName(), "empty-inspector") << "no project open";
}

TEST_F(InspectorProvidersTest, TheStoryInspectorShowsTheStoredStatusAndCountsFromTheDatabase) {
  asset("s1", "Langit Utara", "story");
  // The insert names no status, yet the panel below must show "draft".
  session->database().execute(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) "
                                             "VALUES ('s1', ?, 'Langit Utara', '', '')"),
                              {projectId()});
  // Chapters without scenes, so the two counts differ: "3" and "0".
  for (int index = 1; index <= 3; ++index) {
    session->database().execute(QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number, "
                                               "sort_order) VALUES (?, 's1', 'Bab', ?, ?)"),
                                {QStringLiteral("ch%1").arg(index), index, index});
  }
  StoryInspector inspector(*container, QStringLiteral("s1"));
  // The body is looked up anew on each try, as it may not be the finished panel yet. The two
  // counts mark the moment when the database figures have arrived.
  ASSERT_TRUE(waitUntil([&] {
    auto* panel = qobject_cast<ReferenceInspectorPanel*>(inspector.body());
    return panel && panel->visibleCounts().size() == 2;
  }));
  auto* panel = qobject_cast<ReferenceInspectorPanel*>(inspector.body());
  EXPECT_EQ(panel->visibleProperties(),
            (std::vector<InspectorProperty>{{"Name", "Langit Utara"}, {"Type", "Novel"}, {"Status", "draft"}}));
  EXPECT_EQ(panel->visibleCounts()[0].label, "Chapters");
  EXPECT_EQ(panel->visibleCounts()[0].count, "3");
  EXPECT_EQ(panel->visibleCounts()[1].label, "Scenes");
  EXPECT_EQ(panel->visibleCounts()[1].count, "0");

  // The project is closed while the first inspector still exists; TearDown then closes once more.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  session.reset();
  // Same id as before, but with no open project the stored title and counts must not appear: only
  // the type and a loading status do.
  StoryInspector closed(*container, QStringLiteral("s1"));
  drainEvents();
  auto* empty = qobject_cast<ReferenceInspectorPanel*>(closed.body());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->visibleProperties(), (std::vector<InspectorProperty>{{"Type", "Novel"}, {"Status", "Loading"}}));
  EXPECT_TRUE(empty->visibleCounts().empty());
}

}  // namespace
}  // namespace zelk::testing
