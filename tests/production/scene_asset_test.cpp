// A scene's asset placements and the panel that shows them by group.
#include "features/scene_assets/data/scene_asset_instance_repository.h"
#include "features/scene_assets/presentation/scene_asset_panel.h"
#include "production_fixture.h"

#include <QAbstractButton>
#include <QLabel>

namespace zelk::testing {
namespace {

// The tests cover two separate halves of scene assets: rows read through the repository, and a
// panel built from literal groups with no database rows behind it. On the data side, place writes
// rows straight into the table, so values the repository must reject can be stored too. On the
// widget side, shown flattens the panel into one string, which lets a single comparison check
// groups, chips and order together.
class SceneAssetTest : public ProductionTest {
 protected:
  // The asset id is derived from the row id, so "i2" is placed with asset "asset-i2".
  void place(const QString& id, const QString& scene, const QString& type, const QString& priority) {
    seed(QStringLiteral("INSERT INTO scene_asset_instances (id, scene_id, asset_id, asset_type, context_priority) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {id, scene, QStringLiteral("asset-") + id, type, priority});
  }

  // "label:entry/entry" per group, "label:None" for an empty one.
  static QString shown(SceneAssetPanel& panel) {
    QStringList groups;
    for (QWidget* group : panel.findChildren<QWidget*>(QStringLiteral("scene-asset-group"))) {
      QStringList entries;
      for (QWidget* chip : group->findChildren<QWidget*>(QStringLiteral("scene-asset-chip"))) {
        entries << chip->accessibleName();
      }
      // The marker is added after the chips, so a filled group that also showed it would read
      // "Props:Lamp/Key/None" and fail the comparison.
      if (group->findChild<QLabel*>(QStringLiteral("scene-asset-none")) != nullptr) entries << QStringLiteral("None");
      groups << group->accessibleName() + QLatin1Char(':') + entries.join(QLatin1Char('/'));
    }
    return groups.join(QLatin1Char('|'));
  }
};

TEST_F(SceneAssetTest, PlacementsOfOneSceneInTableOrder) {
  SceneAssetInstanceRepository repository(database());
  EXPECT_TRUE(repository.instancesForScene(QStringLiteral("s1")).empty());
  // i2 goes in before i1, so a listing sorted by id would come out reversed and fail. The s2 row
  // must stay out of the result.
  place(QStringLiteral("i2"), QStringLiteral("s1"), QStringLiteral("vehicle"), QStringLiteral("normal"));
  place(QStringLiteral("i1"), QStringLiteral("s1"), QStringLiteral("prop"), QStringLiteral("critical"));
  place(QStringLiteral("i3"), QStringLiteral("s2"), QStringLiteral("weapon"), QStringLiteral("optional"));
  EXPECT_EQ(repository.instancesForScene(QStringLiteral("s1")),
            (std::vector<SceneAssetInstanceModel>{{"i2", "asset-i2", SceneAssetType::vehicle},
                                                  {"i1", "asset-i1", SceneAssetType::prop}}));
}

TEST_F(SceneAssetTest, AnUnknownTypeOrPriorityFailsTheWholeListingNamingTheValue) {
  // Each case has one bad value. "Normal" and "Prop" differ from accepted values in their capital
  // alone, so matching has to be case-sensitive.
  const struct {
    const char* type;
    const char* priority;
    const char* named;
  } cases[] = {{"creature", "urgent", "urgent"}, {"creature", "Normal", "Normal"}, {"Prop", "normal", "Prop"}};
  SceneAssetInstanceRepository repository(database());
  int scene = 0;
  for (const auto& [type, priority, named] : cases) {
    // A fresh scene per case (s0, s1, s2) keeps the bad row of one case out of the next listing.
    const QString sceneId = QStringLiteral("s%1").arg(scene++);
    // The valid row goes first: a listing that merely skipped the bad row would return normally
    // and reach ADD_FAILURE.
    place(sceneId + QStringLiteral("-ok"), sceneId, QStringLiteral("character"), QStringLiteral("high"));
    place(sceneId + QStringLiteral("-bad"), sceneId, QString::fromUtf8(type), QString::fromUtf8(priority));
    try {
      repository.instancesForScene(sceneId);
      ADD_FAILURE() << "listed despite " << named;
    } catch (const FormatException& error) {
      // The quotes are part of the search, so the message must contain the value as "urgent",
      // quotes included.
      EXPECT_TRUE(error.message().contains(QLatin1Char('"') + QString::fromUtf8(named) + QLatin1Char('"')))
          << error.message().toStdString();
    }
  }
}

TEST_F(SceneAssetTest, ThePanelKeepsTheGroupOrderAndSaysNoneForEmptyGroups) {
  // Declared before the panel, the counter outlives the callback that refers to it.
  int adds = 0;
  SceneAssetPanel panel({{QStringLiteral("Props"), {QStringLiteral("Lamp"), QStringLiteral("Key")}},
                         {QStringLiteral("Characters"), {}},
                         {QStringLiteral("Environment"), {QStringLiteral("Harbour")}}},
                        [&adds] { ++adds; });
  panel.resize(400, 300);
  panel.show();
  EXPECT_EQ(shown(panel), QStringLiteral("Props:Lamp/Key|Characters:None|Environment:Harbour"));
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("scene-assets-caption"))->text(), QStringLiteral("SCENE ASSETS"));
  auto* add = panel.findChild<QAbstractButton*>(QStringLiteral("scene-assets-add"));
  EXPECT_EQ(add->text(), QStringLiteral("Add Asset"));
  add->click();
  EXPECT_EQ(adds, 1);

  // With no groups there is nothing to join, so the string is empty, yet the add button must still
  // exist.
  SceneAssetPanel empty({}, [] {});
  EXPECT_EQ(shown(empty), QString());
  EXPECT_NE(empty.findChild<QAbstractButton*>(QStringLiteral("scene-assets-add")), nullptr);
}

}  // namespace
}  // namespace zelk::testing
