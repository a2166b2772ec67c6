/*
 * Checks the overview figures and lists read for one project against a database file made anew for
 * each test. Each test writes rows through OverviewSeed objects, one per project id and all on the
 * same database, then reads a project back and compares the result with literal figures or a
 * hand-built ProjectOverviewData. Rows under a second project id are there to show that they stay
 * out of the first one's result.
 */
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/projects/data/project_overview_reader.h"
#include "project_store/project_package/project_package.h"
#include "projects/overview_seed.h"
#include "support/async/blocking_wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::OverviewSeed;

class ProjectOverviewTest : public ::testing::Test {
 protected:
  ProjectOverviewTest() {
    const QString file = m_folder.path() + QStringLiteral("/database/project.db");
    createProjectDatabase(file);
    database = ProjectDatabaseService().open(file);
  }

  QTemporaryDir m_folder;
  // Declared after the folder so that it is destroyed first: the database object is gone before
  // QTemporaryDir removes the file under it.
  std::unique_ptr<ProjectDatabase> database;
};

// The six words are three from the first beat, none from the blank one and three from the padded
// one, where "kata-kata" is a single word. The two assets are the story and the prop.
TEST_F(ProjectOverviewTest, CountsOnlyTheProjectsStoriesAndTheirDraftBeats) {
  OverviewSeed mine(*database, QStringLiteral("p1"));
  OverviewSeed other(*database, QStringLiteral("p2"));
  const QString story = mine.story();
  const QString chapter = mine.chapter(story);
  const QString first = mine.scene(story, chapter);
  const QString second = mine.scene(story, chapter);
  mine.beat(first, QStringLiteral("one  two\nthree"));
  mine.beat(first, QStringLiteral("   \n\t "));
  mine.beat(second, QStringLiteral(" kata-kata yang indah "));
  mine.beat(second, QStringLiteral("not counted: an action beat"), QStringLiteral("action"));
  mine.asset(AssetType::prop);

  // Another project's story and a chapter row of a story that is no asset
  // of this project.
  const QString foreign = other.story();
  other.beat(other.scene(foreign, other.chapter(foreign)), QStringLiteral("foreign words"));
  mine.chapter(QStringLiteral("not-an-asset"));

  const ProjectPackage package(QStringLiteral("p1"), m_folder.path());
  const ProjectOverviewData data = testing::blockingWait(loadProjectOverview(*database, QStringLiteral("p1"), package));
  EXPECT_EQ(data.chapters, 1);
  EXPECT_EQ(data.scenes, 2);
  EXPECT_EQ(data.words, 6);
  EXPECT_EQ(data.assets, 2);

  // The status bar's figures also carry each scene's stored words.
  ProjectOverviewData figures = readProjectFigures(*database, QStringLiteral("p1"));
  ProjectOverviewData expected = ProjectOverviewData::counts(1, 2, 6, 2);
  // Each figure sums the scene's draft beats: 3 + 0 for the first scene and 3 for the second,
  // whose action beat stays out here too.
  expected.sceneWords = {{first, 3}, {second, 3}};
  EXPECT_EQ(figures, expected);
}

// A character is an asset but no story, so only the asset count reaches 1. An id without any rows
// gives the empty value, not an error.
TEST_F(ProjectOverviewTest, WithoutStoryAssetsEveryStoryFigureIsZero) {
  OverviewSeed seed(*database, QStringLiteral("p1"));
  seed.asset(AssetType::character);
  OverviewSeed(*database, QStringLiteral("p2")).chapter(QStringLiteral("p2-story"));
  EXPECT_EQ(readProjectOverview(*database, QStringLiteral("p1")), ProjectOverviewData::counts(0, 0, 0, 1));
  EXPECT_EQ(readProjectOverview(*database, QStringLiteral("nobody")), ProjectOverviewData::empty());
}

// Each list is written in another order than the expected one, so plain insertion order cannot
// pass: ages 30, 10, 20 must come back as 10, 20, 30.
TEST_F(ProjectOverviewTest, ListsCharactersByAssetAgeFactionsByNameAndErasByOrder) {
  OverviewSeed seed(*database, QStringLiteral("p1"));
  const QString late = seed.character(QStringLiteral("Late"), 30, QStringLiteral("/img/late.png"));
  const QString early = seed.character(QStringLiteral("Early"), 10);
  const QString middle = seed.character(QStringLiteral("Middle"), 20);
  const QString zealots = seed.faction(QStringLiteral("Zealots"), QStringLiteral("/img/z.png"));
  const QString guild = seed.faction(QStringLiteral("Guild"));
  seed.era(QStringLiteral("Third"), 3);
  seed.era(QStringLiteral("First"), 1);
  seed.era(QStringLiteral("Second"), 2);

  const ProjectOverviewData data = readProjectOverview(*database, QStringLiteral("p1"));
  const std::vector<OverviewEntry> characters{{early, QStringLiteral("Early"), std::nullopt},
                                              {middle, QStringLiteral("Middle"), std::nullopt},
                                              {late, QStringLiteral("Late"), QStringLiteral("/img/late.png")}};
  EXPECT_EQ(data.characters, characters);
  const std::vector<OverviewEntry> factions{{guild, QStringLiteral("Guild"), std::nullopt},
                                            {zealots, QStringLiteral("Zealots"), QStringLiteral("/img/z.png")}};
  EXPECT_EQ(data.factions, factions);
  EXPECT_EQ(data.eras, QStringList({"First", "Second", "Third"}));
  // Three characters and two factions; the eras do not count as assets.
  EXPECT_EQ(data.assets, 5);
}

}  // namespace
}  // namespace zelk
