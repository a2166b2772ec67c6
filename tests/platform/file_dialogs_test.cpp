// The real file picker, driven as a user drives it: a path typed and
// accepted, a cancel, and the window closed under an open picker. Each time
// the awaiting flow must get its answer, and the picker leaves the window it
// was opened over.
#include "core/async/launch.h"
#include "core/platform/file_dialogs.h"
#include "support/async/wait_until.h"
#include "support/temp_folders.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zelk {
namespace {

using testing::waitUntil;

struct Outcome {
  bool done = false;
  std::optional<QString> path;
};

QCoro::Task<void> pickInto(QCoro::Task<std::optional<QString>> pick, std::shared_ptr<Outcome> outcome) {
  outcome->path = co_await pick;
  outcome->done = true;
}

class RealFileDialogTest : public ::testing::Test {
 protected:
  RealFileDialogTest() {
    parent = std::make_unique<QWidget>();
    parent->resize(800, 600);
    parent->show();
  }

  QFileDialog* openPicker(bool folder = false) {
    async::launch(pickInto(folder ? dialogs.pickFolder(parent.get())
                                  : dialogs.pickFile(parent.get(), {{QStringLiteral("Images"), {"png"}}}),
                           outcome));
    QFileDialog* dialog = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (dialog = parent->findChild<QFileDialog*>()) != nullptr && dialog->isVisible(); }));
    return dialog;
  }

  // The deferred deletion the top-level event loop performs as soon as the
  // dialog has closed, ahead of anything queued after it.
  static void deletePending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  QtFileDialogs dialogs;
  std::unique_ptr<QWidget> parent;
  std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
  QTemporaryDir folder;
};

// Two picks in a row, as a user makes them: the second picker is the first
// one shown again, and offers nothing the first pick left behind.
TEST_F(RealFileDialogTest, ATypedPathAcceptedWithEnterArrivesAfterTheDialogIsGone) {
  for (const char* file : {"/portrait.png", "/second.png"}) {
    SCOPED_TRACE(file);
    const QString picture = folder.path() + QString::fromLatin1(file);
    testing::writeTextFile(picture, "png");
    outcome = std::make_shared<Outcome>();
    QFileDialog* dialog = openPicker();
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString());
    // Where the user has gone in the dialog; the name is typed there.
    dialog->setDirectory(folder.path());
    name->setFocus();
    QTest::keyClicks(name, QFileInfo(picture).fileName());
    // The dialog reads the folder in the background and offers Open once it
    // knows the file, as it does while a user types.
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(waitUntil([&] { return buttons->button(QDialogButtonBox::Open)->isEnabled(); }));
    QTest::keyClick(name, Qt::Key_Return);
    deletePending();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->path.value_or(QStringLiteral("<none>")), picture);
    EXPECT_EQ(parent->findChild<QFileDialog*>(), nullptr);
  }
}

TEST_F(RealFileDialogTest, ACancelOrAParentClosedUnderThePickerGivesNone) {
  QFileDialog* dialog = openPicker();
  ASSERT_NE(dialog, nullptr);
  QTest::keyClick(dialog, Qt::Key_Escape);
  deletePending();
  ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
  EXPECT_FALSE(outcome->path.has_value());

  outcome = std::make_shared<Outcome>();
  ASSERT_NE(openPicker(/*folder=*/true), nullptr);
  parent.reset();
  ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
  EXPECT_FALSE(outcome->path.has_value());
}

// A picker destroyed saves its history through the toolkit's settings, which
// write and flush their file on the window's thread: picks one after another,
// of files and of folders, never do that, and each offers only what it was
// asked for.
TEST_F(RealFileDialogTest, PicksOneAfterAnotherWriteNoSettingsOnTheWindowsThread) {
  const QString settings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  QFile::remove(settings);
  for (const bool pickFolder : {false, true, false}) {
    outcome = std::make_shared<Outcome>();
    QFileDialog* dialog = openPicker(pickFolder);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), pickFolder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->testOption(QFileDialog::ShowDirsOnly), pickFolder);
    if (!pickFolder) EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Images (*.png)")});
    QTest::keyClick(dialog, Qt::Key_Escape);
    deletePending();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->path.has_value());
    EXPECT_EQ(parent->findChild<QFileDialog*>(), nullptr);
  }
  EXPECT_FALSE(QFile::exists(settings)) << "a picker saved its settings between picks";
}

}  // namespace
}  // namespace zelk
