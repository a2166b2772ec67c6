// A portrait picked through the platform's own file dialog, as a user picks
// it: the Character Sheet's portrait button, a path typed into the dialog
// and Enter. An 8-bit and a 16-bit PNG both arrive as the character's
// portrait, stored inside the package.
#include "character_session_fixture.h"
#include "features/character/presentation/character_image_box.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zelk::testing {
namespace {

class PortraitPickJourneyTest : public CharacterSessionTest {
 protected:
  void click(const QString& name) {
    QWidget* target = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      target = find(name);
      return target != nullptr && target->isVisible() && target->isEnabled();
    })) << name.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    drainEvents();
  }
  // Goes to the file's folder in the open file dialog, types its name and
  // presses Enter; the dialog is deleted at once, as the top-level event
  // loop deletes it.
  void pickInDialog(const QString& path) {
    QFileDialog* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = window->findChild<QFileDialog*>()) != nullptr && picker->isVisible(); }));
    auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    picker->setDirectory(QFileInfo(path).absolutePath());
    name->setFocus();
    QTest::keyClicks(name, QFileInfo(path).fileName());
    auto* buttons = picker->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(waitUntil([&] { return buttons->button(QDialogButtonBox::Open)->isEnabled(); }));
    QTest::keyClick(name, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(PortraitPickJourneyTest, EightAndSixteenBitPngsPickedInTheRealDialogBecomeThePortrait) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Mara Quell"));
  router->go(QStringLiteral("/studio/") + package.projectId());
  showDesktop();
  click(QStringLiteral("explorer-row-") + id);
  click(QStringLiteral("workspace-section-Character Sheet"));

  const QString in = m_root.path() + QStringLiteral("/in");
  QDir().mkpath(in);
  QImage eight(30, 40, QImage::Format_RGB32);
  eight.fill(Qt::darkRed);
  ASSERT_TRUE(eight.save(in + QStringLiteral("/eight.png")));
  QImage sixteen(30, 40, QImage::Format_RGBA64);
  sixteen.fill(Qt::darkBlue);
  ASSERT_TRUE(sixteen.save(in + QStringLiteral("/sixteen.png")));

  for (const char* file : {"/eight.png", "/sixteen.png"}) {
    SCOPED_TRACE(file);
    const QString before = shell(QStringLiteral("SELECT thumbnail_path FROM assets WHERE id = '%1';").arg(id));
    click(QStringLiteral("portrait-import"));
    pickInDialog(in + QString::fromLatin1(file));
    ASSERT_TRUE(waitUntil([&] {
      return notice() == QLatin1String("Portrait updated.") &&
             shell(QStringLiteral("SELECT thumbnail_path FROM assets WHERE id = '%1';").arg(id)) != before;
    })) << notice().toStdString();
    ASSERT_TRUE(waitUntil([&] {
      auto* image = find<CharacterImageBox>(QStringLiteral("portrait-image"));
      return image != nullptr && image->showsImage();
    }));
    const QString thumbnail = shell(QStringLiteral("SELECT thumbnail_path FROM assets WHERE id = '%1';").arg(id));
    EXPECT_TRUE(thumbnail.startsWith(package.assetsDirectory())) << thumbnail.toStdString();
    EXPECT_TRUE(QFileInfo(thumbnail).isFile()) << thumbnail.toStdString();
  }
}

}  // namespace
}  // namespace zelk::testing
