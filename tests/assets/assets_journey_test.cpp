// Through the desktop shell at "/studio/<id>": the overview poster keeps a
// typed subtitle and a picked image across a reopen and a restart, and the
// character header's star sets the asset's favourite flag.
#include "features/assets/presentation/asset_favorite_button.h"
#include "features/poster/application/poster_providers.h"
#include "features/projects/presentation/poster/blueprint_poster.h"
#include "features/projects/presentation/poster/poster_image_slot.h"
#include "features/projects/presentation/project_overview_poster.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_folders.h"
#include "workspace/explorer_fixture.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace zelk::testing {
namespace {

class AssetsJourneyTest : public ExplorerTest {
 protected:
  void start(const ProjectPackage& package) {
    restart({fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(dialogs))});
    open(package.projectId());
    router->go(QStringLiteral("/studio/") + package.projectId());
    showDesktop();
    ASSERT_TRUE(waitUntil([this] { return poster() != nullptr; }));
  }
  BlueprintPoster* poster() {
    auto* overview = find<ProjectOverviewPoster>(QStringLiteral("project-overview-poster"));
    return overview == nullptr ? nullptr : overview->poster();
  }
  // The poster's page is shown through a graphics view.
  template <typename T>
  T* onPoster(const QString& name) {
    return poster() == nullptr ? nullptr : poster()->page()->findChild<T*>(name);
  }
  QString picture() {
    const QString path = m_root.path() + QStringLiteral("/map.png");
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(path);
    return path;
  }

  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(AssetsJourneyTest, TheOverviewPosterKeepsItsEditsAndTheHeaderStarSetsTheFavourite) {
  const ProjectPackage package = createPackage();
  addCharacter(package, QStringLiteral("c1"), QStringLiteral("Ilse"));
  start(package);

  auto* subtitle = onPoster<QLineEdit>(QStringLiteral("poster-field-subtitle"));
  ASSERT_NE(subtitle, nullptr);
  subtitle->setFocus();
  QTest::keyClicks(subtitle, QStringLiteral("Salt and ash"));
  QTest::keyClick(subtitle, Qt::Key_Return);
  dialogs->answer(picture());
  auto* map = onPoster<PosterImageSlot>(QStringLiteral("poster-slot-map"));
  ASSERT_NE(map, nullptr);
  QTest::mouseClick(map, Qt::LeftButton, {}, map->rect().center());
  const QString file = package.assetsDirectory() + QStringLiteral("/asset_posters/") + package.projectId() +
                       QStringLiteral("/poster.json");
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(file) && readTextFile(file).contains("\"map\""); }));
  EXPECT_TRUE(readTextFile(file).contains("\"subtitle\": \"Salt and ash\""));

  const auto shownAgain = [this] {
    auto* field = onPoster<QLineEdit>(QStringLiteral("poster-field-subtitle"));
    auto* slot = onPoster<PosterImageSlot>(QStringLiteral("poster-slot-map"));
    return field != nullptr && field->text() == QStringLiteral("Salt and ash") && slot != nullptr &&
           slot->showsImage();
  };
  // Closed and opened again, then in a new app.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  open(package.projectId());
  ASSERT_TRUE(waitUntil(shownAgain));
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  start(package);
  ASSERT_TRUE(waitUntil(shownAgain));

  // The character's header shows the star, which sets the flag.
  ASSERT_TRUE(waitUntil([this] { return find(QStringLiteral("explorer-row-c1")) != nullptr; }));
  QTest::mouseClick(find(QStringLiteral("explorer-row-c1")), Qt::LeftButton);
  AssetFavoriteButton* star = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    star = find<AssetFavoriteButton>(QStringLiteral("workspace-header-favorite"));
    return star != nullptr && star->isVisible() && star->isEnabled();
  }));
  EXPECT_EQ(star->toolTip(), QStringLiteral("Add to favorites"));
  QTest::mouseClick(star, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return star->toolTip() == QStringLiteral("Remove from favorites"); }));
  EXPECT_EQ(sqliteShell(package.databaseFile(), QStringLiteral("SELECT favorite FROM assets WHERE id = 'c1';")).trimmed(),
            QStringLiteral("1"));
}

}  // namespace
}  // namespace zelk::testing
