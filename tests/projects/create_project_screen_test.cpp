/*
 * The tests drive the project form as a user would, by filling its fields and then clicking or
 * pressing Enter, and check the outcome in four places: the notice, the registry, the current
 * project and the requested locations. The form navigates through a callback, which the fixture
 * records in a list instead of opening anything. Creation may finish after the click returns, so
 * results are awaited before they are read.
 */
#include "design_system/zelk_button.h"
#include "features/projects/presentation/create_project_screen.h"
#include "projects/project_controller_fixture.h"
#include "projects/screen_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace zelk {
namespace {

using testing::waitUntil;

class CreateProjectScreenTest : public testing::ProjectStoreTest {
 protected:
  CreateProjectScreen* showForm() {
    return screen.show(
        new CreateProjectScreen(*container, [this](const QString& location) { locations << location; }));
  }
  template <class W>
  W* find(const char* name) {
    // Gives null when no child has both the type and the name; the callers use the result
    // unchecked, so a renamed widget crashes the test.
    return screen.window.findChild<W*>(QString::fromLatin1(name));
  }
  void fill(const QString& name, const QString& description) {
    find<QLineEdit>("project-name-field")->setText(name);
    find<QPlainTextEdit>("project-description-field")->setPlainText(description);
  }
  void pressCreate() { QTest::mouseClick(find<ZelkButton>("create-project-button"), Qt::LeftButton); }

  // Members are destroyed in reverse order, so the list the form's callback appends to outlives
  // the window declared after it.
  QStringList locations;
  testing::ScreenWindow screen;
};

TEST_F(CreateProjectScreenTest, ABlankNameIsRefusedBeforeAnythingIsWritten) {
  showForm();
  fill(QStringLiteral(" \t\n "), QStringLiteral("Only a description"));
  pressCreate();
  EXPECT_EQ(screen.notice(), QStringLiteral("Project name is required."));
  // Running the pending events first gives a wrongly started create the chance to show up in the
  // registry.
  testing::drainEvents();
  EXPECT_TRUE(registered().empty());
  EXPECT_TRUE(locations.isEmpty());
  EXPECT_TRUE(find<ZelkButton>("create-project-button")->isEnabled());
}

TEST_F(CreateProjectScreenTest, CreatesWithTrimmedTextsChoosesTheProjectAndOpensIt) {
  CreateProjectScreen* form = showForm();
  screen.window.activateWindow();
  // Qt reports a focus widget only while the application has an active window, so the focus check
  // has to wait for this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&screen.window));
  EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("project-name-field")) << "the name takes the focus";
  // Trimming affects the ends alone: the double space inside the name and the line break inside
  // the description must survive.
  fill(QStringLiteral(" \n Demo  Saga \t"), QStringLiteral("\n  line one\nline two  \n"));
  // Enter in the name creates, as the button does.
  QTest::keyClick(find<QLineEdit>("project-name-field"), Qt::Key_Return);
  // The create may already be done when keyClick returns, so the busy state is checked only if no
  // location has arrived.
  if (locations.isEmpty()) {
    // Still running: neither button can be pressed again.
    EXPECT_TRUE(form->isBusy());
    EXPECT_EQ(find<ZelkButton>("create-project-button")->text(), QStringLiteral("Creating..."));
    EXPECT_FALSE(find<ZelkButton>("create-project-button")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("cancel-create-project-button")->isEnabled());
  }
  ASSERT_TRUE(waitUntil([&] { return !locations.isEmpty(); }));
  const std::vector<ProjectModel> projects = registered();
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0].name(), QStringLiteral("Demo  Saga"));
  EXPECT_EQ(projects[0].description(), QStringLiteral("line one\nline two"));
  // The added slash demands a path inside the root; a sibling that merely shares the prefix would
  // not pass.
  EXPECT_TRUE(projects[0].localPath().startsWith(root() + QLatin1Char('/')));
  EXPECT_EQ(locations, QStringList{QStringLiteral("/studio/") + projects[0].id()});
  EXPECT_EQ(container->read(currentProjectProvider), projects[0]);
}

TEST_F(CreateProjectScreenTest, AFailedCreateReportsOnceAndLeavesTheFormUsable) {
  showForm();
  faults.failWrites = true;
  fill(QStringLiteral("Demo"), QStringLiteral("About Demo"));
  pressCreate();
  ASSERT_TRUE(waitUntil([&] { return !screen.notice().isEmpty(); }));
  EXPECT_EQ(screen.notice(), QStringLiteral("Could not create project: registry write failed"));
  // The notice and the release of the button are awaited separately, so neither has to come first.
  ASSERT_TRUE(waitUntil([&] { return find<ZelkButton>("create-project-button")->isEnabled(); }));
  EXPECT_EQ(find<ZelkButton>("create-project-button")->text(), QStringLiteral("Create Project"));
  EXPECT_TRUE(find<QPushButton>("cancel-create-project-button")->isEnabled());
  EXPECT_EQ(find<QLineEdit>("project-name-field")->text(), QStringLiteral("Demo"));
  EXPECT_TRUE(locations.isEmpty());
  EXPECT_EQ(container->read(currentProjectProvider), std::nullopt);
  // The failed registry write must leave no project entry behind in the root folder.
  EXPECT_TRUE(entries(root()).filter(QStringLiteral(".zelkproject")).isEmpty());

  QTest::mouseClick(find<QPushButton>("cancel-create-project-button"), Qt::LeftButton);
  // The list holds the cancel location alone, so the failed create added none of its own.
  EXPECT_EQ(locations, QStringList{"/projects"});
}

}  // namespace
}  // namespace zelk
