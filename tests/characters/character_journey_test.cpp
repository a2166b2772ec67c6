// A user's way through the desktop workspace: create a character from the
// explorer, find it selected in its tab, link it to a novel, and delete it
// from the workspace header through the deletion review.
#include "character_session_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace zelk::testing {
namespace {

class CharacterJourneyTest : public CharacterSessionTest {};

TEST_F(CharacterJourneyTest, CreatedFromTheExplorerAndDeletedFromTheHeaderWithItsNovelLink) {
  openNewProject();
  const QString projectId = package.projectId();
  router->go(QStringLiteral("/studio/") + projectId);
  showDesktop();

  find<QToolButton>(QStringLiteral("explorer-create-asset"))->click();
  drainEvents();
  QDialog* form = dialog(QStringLiteral("create-asset-dialog"));
  ASSERT_NE(form, nullptr);
  auto* type = form->findChild<QComboBox*>(QStringLiteral("create-asset-type"));
  type->setCurrentIndex(type->findText(QStringLiteral("Character")));
  form->findChild<QLineEdit*>(QStringLiteral("create-asset-name"))->setText(QStringLiteral("Ilse Varn"));
  form->findChild<QPushButton*>(QStringLiteral("create-asset-create"))->click();
  drainEvents();

  const QString id = shell(QStringLiteral("SELECT id FROM assets WHERE type = 'character';"));
  ASSERT_EQ(id.size(), 36);
  ASSERT_TRUE(waitUntil([&] {
    auto* row = find<ExplorerRow>(QStringLiteral("explorer-row-") + id);
    return row != nullptr && row->rowStyle().selected;
  }));
  EXPECT_EQ(selected(), id + QStringLiteral(":character"));
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("workspace-tab-character:") + id) != nullptr; }));
  const QString folder = package.assetsDirectory() + QStringLiteral("/characters/") + id;
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/references/face")));

  NovelWorkspaceServices* services = novelWorkspaceServicesOf(*session());
  blockingWait(services->linkCreation().create(id, QStringLiteral("novel-1")));

  ASSERT_TRUE(waitUntil([&] {
    auto* remove = find<QToolButton>(QStringLiteral("workspace-header-delete"));
    return remove != nullptr && remove->isVisible();
  }));
  find<QToolButton>(QStringLiteral("workspace-header-delete"))->click();
  QDialog* review = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    review = dialog(QStringLiteral("character-deletion-review-dialog"));
    return review != nullptr && review->findChild<QRadioButton*>() != nullptr;
  }));
  auto* confirm = review->findChild<QPushButton*>(QStringLiteral("character-deletion-confirm"));
  EXPECT_FALSE(confirm->isEnabled());
  review->findChild<QRadioButton*>(QStringLiteral("character-deletion-unlink-option"))->click();
  confirm->click();

  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("explorer-row-") + id) == nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(folder); }));
  EXPECT_EQ(shell(QStringLiteral("SELECT (SELECT COUNT(*) FROM assets) || '|' || (SELECT COUNT(*) FROM characters) "
                                 "|| '|' || (SELECT COUNT(*) FROM novel_character_links);")),
            QStringLiteral("0|0|0"));
  EXPECT_EQ(selected(), QStringLiteral("-"));
  EXPECT_EQ(notice(), QString());
}

}  // namespace
}  // namespace zelk::testing
