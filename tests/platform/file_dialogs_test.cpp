// The real file picker, driven as a user drives it: a path typed and
// accepted, a cancel, and the window closed under an open picker. Each time
// the awaiting flow must get its answer even though the dialog deletes
// itself on closing.
#include "core/async/launch.h"
#include "core/platform/file_dialogs.h"
#include "support/async/wait_until.h"
#include "support/temp_folders.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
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

TEST_F(RealFileDialogTest, ATypedPathAcceptedWithEnterArrivesAfterTheDialogIsGone) {
  const QString picture = folder.path() + QStringLiteral("/portrait.png");
  testing::writeTextFile(picture, "png");
  QFileDialog* dialog = openPicker();
  ASSERT_NE(dialog, nullptr);
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  // Where the user has gone in the dialog; the name is typed there.
  dialog->setDirectory(folder.path());
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("portrait.png"));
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

}  // namespace
}  // namespace zelk
