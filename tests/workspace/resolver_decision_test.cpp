// Which screen the centre pane shows for a selection, a workspace intent and
// a section of the open project "p", and what that screen is given.
#include "features/workspace/domain/workspace_resolution.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using S = WorkspaceScreen;

// Two tables of plain values are run through resolveWorkspaceScreen and shownWorkspaceAssetType,
// with no widget or database involved. The helpers below build selections, intents and expected
// results that belong to this project unless told otherwise, so a row spells out only what is
// special about it. Each loop names its row in the failure trace and uses non-fatal checks, so one
// wrong row does not hide the others.
const QString kProject = QStringLiteral("p");

// An empty `selection` means nothing is selected and an empty `intent` that no workspace was asked
// for. `section` is the label handed to the resolver, while expected.section is what the screen
// receives; the two can differ.
struct Case {
  const char* name;
  std::optional<SelectionModel> selection;
  std::optional<WorkspaceTypeKey> intent;
  QString section;
  WorkspaceResolution expected;
};

// The key ties a selection to a project. Leaving it out gives one of the open project, "q" a
// foreign one, and std::nullopt one that names no project at all.
SelectionModel selected(const char* id, AssetType type, std::optional<QString> key = kProject) {
  return SelectionModel{QString::fromUtf8(id), type, std::move(key)};
}
// Unlike a selection, an intent always carries a project key, so there is no key-less variant to
// build.
WorkspaceTypeKey intentOf(AssetType type, QString key = kProject) { return WorkspaceTypeKey{std::move(key), type}; }
// `asset` and `type` are separate expectations: a selected character expects its id but no type,
// while a selected armor expects both. `key` stays empty unless the screen is expected to carry
// one.
WorkspaceResolution shows(S screen, std::optional<QString> asset, std::optional<AssetType> type, QString section,
                          QString key = {}) {
  return WorkspaceResolution{screen, kProject, std::move(asset), type, std::move(section), std::move(key)};
}

// An empty brace pair in the second or third column is an absent selection or intent. The rows are
// independent of each other, so a new one can go anywhere; the groups only mirror the order in
// which selection and intent are considered.
std::vector<Case> cases() {
  // The bare overview is expected with an empty section: the "Manuscript" or "Details" passed in
  // is dropped, along with the asset id and type.
  const QString none;
  const QString manuscript = QStringLiteral("Manuscript");
  // Two details are easy to break. The environment rows turn on an exact, case-sensitive label:
  // "Locations" leads to the worldbuilding body, while "location" stays on the environment screen.
  // The expected keys differ in what they are built from: "wb-p" ends in the project id, so it is
  // the same for a faction and a timeline, while "story-s1" ends in the id of the selected story.
  return {
      // Nothing of the project selected: the intent decides.
      {"character intent", {}, intentOf(AssetType::character), "Overview",
       shows(S::createFirst, {}, AssetType::character, "Overview")},
      {"environment intent", {}, intentOf(AssetType::environment), "Sheet",
       shows(S::createFirst, {}, AssetType::environment, "Sheet")},
      {"faction intent", {}, intentOf(AssetType::faction), "Faction",
       shows(S::worldbuildingBody, {}, AssetType::faction, "Faction", "wb-p")},
      {"power system intent", {}, intentOf(AssetType::powerSystem), "Lore Notes",
       shows(S::worldbuildingBody, {}, AssetType::powerSystem, "Lore Notes", "wb-p")},
      {"creature intent", {}, intentOf(AssetType::creature), "Sheet",
       shows(S::creatureEmpty, {}, AssetType::creature, "Sheet")},
      {"story intent", {}, intentOf(AssetType::story), "Planning", shows(S::projectOverview, {}, {}, "Planning")},
      {"no intent", {}, {}, manuscript, shows(S::projectOverview, {}, {}, manuscript)},
      {"intent of another project", {}, intentOf(AssetType::character, "q"), manuscript,
       shows(S::projectOverview, {}, {}, manuscript)},
      // A selection that is not the project's counts as none.
      {"selection of another project", selected("c1", AssetType::character, QStringLiteral("q")),
       intentOf(AssetType::faction), "Location", shows(S::worldbuildingBody, {}, AssetType::faction, "Location", "wb-p")},
      {"selection without a workspace key", selected("c1", AssetType::character, std::nullopt), {}, manuscript,
       shows(S::projectOverview, {}, {}, manuscript)},
      // A selected asset: its own screen.
      {"character", selected("c1", AssetType::character), intentOf(AssetType::character), "Wardrobe",
       shows(S::character, "c1", {}, "Wardrobe")},
      {"wardrobe", selected("w1", AssetType::wardrobe), {}, "Variants", shows(S::wardrobe, "w1", {}, "Variants")},
      {"weapon", selected("w2", AssetType::weapon), {}, "Sheet", shows(S::weapon, "w2", {}, "Sheet")},
      {"armor", selected("a1", AssetType::armor), {}, "Details",
       shows(S::supportingAsset, "a1", AssetType::armor, "Details")},
      {"accessory", selected("a2", AssetType::accessory), {}, "Sheet",
       shows(S::supportingAsset, "a2", AssetType::accessory, "Sheet")},
      {"prop", selected("a3", AssetType::prop), {}, "States", shows(S::supportingAsset, "a3", AssetType::prop, "States")},
      {"vehicle", selected("v1", AssetType::vehicle), {}, "Details",
       shows(S::supportingAsset, "v1", AssetType::vehicle, "Details")},
      {"environment, own section", selected("e1", AssetType::environment), {}, "Details",
       shows(S::environment, "e1", AssetType::environment, "Details")},
      {"environment, collection section", selected("e1", AssetType::environment), {}, "Locations",
       shows(S::worldbuildingBody, "e1", AssetType::environment, "Locations", "wb-p")},
      {"environment, lower-case label", selected("e1", AssetType::environment), {}, "location",
       shows(S::environment, "e1", AssetType::environment, "location")},
      {"creature", selected("k1", AssetType::creature), {}, "Anatomy", shows(S::creature, "k1", {}, "Anatomy")},
      {"faction", selected("f1", AssetType::faction), {}, "Lore Notes",
       shows(S::worldbuildingBody, "f1", AssetType::faction, "Lore Notes", "wb-p")},
      {"timeline", selected("t1", AssetType::timeline), {}, "Timeline",
       shows(S::worldbuildingBody, "t1", AssetType::timeline, "Timeline", "wb-p")},
      {"story", selected("s1", AssetType::story), {}, "Export", shows(S::story, "s1", {}, "Export", "story-s1")},
      // Types without a workspace of their own: the bare overview.
      {"scene", selected("sc1", AssetType::scene), {}, manuscript, shows(S::selectionOverview, {}, {}, none)},
      {"music", selected("m1", AssetType::music), {}, "Details", shows(S::selectionOverview, {}, {}, none)},
      {"reference", selected("r1", AssetType::reference), {}, "Details", shows(S::selectionOverview, {}, {}, none)},
  };
}

TEST(ResolverDecision, EveryCaseShowsItsScreenWithItsInputs) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const WorkspaceResolution got = resolveWorkspaceScreen(c.selection, c.intent, kProject, c.section);
    // The fields are compared one by one so that a failure names the one that differs.
    EXPECT_EQ(got.screen, c.expected.screen);
    EXPECT_EQ(got.assetId, c.expected.assetId);
    EXPECT_EQ(got.type, c.expected.type);
    EXPECT_EQ(got.section, c.expected.section);
    EXPECT_EQ(got.key, c.expected.key);
    // The open project is expected even when the selection or the intent named another one.
    EXPECT_EQ(got.projectId, kProject);
  }
}

// Without an open project a selection still sets the presentation; a
// foreign or key-less one does not while a project is open.
TEST(ResolverDecision, ShownTypeFollowsTheSelectionOnlyWhenItBelongs) {
  // An absent project, which is different from a project that does not match.
  const std::optional<QString> noProject;
  // The same foreign selection appears twice to show what the project changes. With no project
  // open, the character of "q" sets the type to character. With "p" open, it is passed over and
  // the faction intent of "p" decides. When neither belongs to the open project, the expected type
  // is empty.
  const struct {
    const char* name;
    std::optional<SelectionModel> selection;
    std::optional<WorkspaceTypeKey> intent;
    std::optional<QString> project;
    std::optional<AssetType> shown;
  } table[] = {
      {"nothing", {}, {}, noProject, {}},
      {"selection, no project", selected("c", AssetType::character, QStringLiteral("q")), {}, noProject,
       AssetType::character},
      {"selection of the project", selected("c", AssetType::character), intentOf(AssetType::faction), kProject,
       AssetType::character},
      {"foreign selection, intent", selected("c", AssetType::character, QStringLiteral("q")),
       intentOf(AssetType::faction), kProject, AssetType::faction},
      {"key-less selection", selected("c", AssetType::character, std::nullopt), {}, kProject, {}},
      {"intent of another project", {}, intentOf(AssetType::faction, "q"), kProject, {}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shownWorkspaceAssetType(row.selection, row.intent, row.project), row.shown);
  }
}

}  // namespace
}  // namespace zelk
