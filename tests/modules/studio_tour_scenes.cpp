// The workflow and automation screens, the comments page with two comments
// and the release screens, the publishing pages on both sides of 900.
#include "app/shell/collaboration_comments_screen.h"
#include "core/state/provider_container.h"
#include "features/collaboration/presentation/project_comments_panel.h"
#include "features/release/presentation/discovery_home_screen.h"
#include "features/release/presentation/public_project_page_screen.h"
#include "features/release/presentation/publishing_dashboard_screen.h"
#include "features/release/presentation/publishing_workspace_screen.h"
#include "features/release/presentation/revenue_dashboard_screen.h"
#include "features/workflow_screens/presentation/automation_center_screen.h"
#include "features/workflow_screens/presentation/automation_templates_screen.h"
#include "features/workflow_screens/presentation/execution_monitor_screen.h"
#include "features/workflow_screens/presentation/rule_editor_screen.h"
#include "features/workflow_screens/presentation/workflow_editor_screen.h"
#include "features/workflow_screens/presentation/workflow_library_screen.h"
#include "shell/shell_tour_fixture.h"
#include "support/fake_clock.h"
#include "support/tour/tour_scenes.h"

#include <QLineEdit>
#include <QToolButton>

namespace zelk::testing {
namespace {

// State shared by the scenes, which hold references into it, so it must outlive the makers and the
// screens they build. No scene here presses a release button, so sharing one container does not
// carry switched flags from one picture to the next.
struct StudioTour : TourFixture {
  ProviderContainer providers;
  FakeClock clock;
};

// The default size for scenes that name none. At 1000 it lies above the 900 limit, which is why
// the publishing scenes pass their own sizes.
const QSize kStudioSize(1000, 640);

// Turns a function that makes a screen into a scene maker that also frames it. The screen is built
// when the scene is called, not when the list is, so each call gives a new widget. Being a
// template, it accepts lambdas that return different screen types. Both arguments are captured by
// value because the returned function outlives them.
template <typename Make>
std::function<QWidget*()> studioFramed(Make make, QSize size = kStudioSize) {
  return [make, size] { return inFrame(make(), size); };
}

// Registers one definition under two keys, so the library has two entries to list. They differ in
// their keys alone: both hold the definition named "Backup" with its single step "copy".
WorkflowTemplateRegistry sampleTemplates() {
  WorkflowDefinition backup;
  backup.name = QStringLiteral("Backup");
  backup.steps = {{QStringLiteral("copy"), QStringLiteral("project.backup"), {}, {}}};
  return WorkflowTemplateRegistry({{WorkflowTemplateRegistry::keyFor(QStringLiteral("backup"), 1), backup},
                                   {WorkflowTemplateRegistry::keyFor(QStringLiteral("export"), 2), backup}});
}

std::vector<TourScene> studioScenes(StudioTour& tour) {
  // A reference to the fixture's own member. Lambdas that capture it by reference stay valid after
  // this function returns, for as long as the fixture lives.
  ProviderContainer& providers = tour.providers;
  // Screens that take a clock get the fake one, which no scene here advances, so their pictures do
  // not depend on the time of the run.
  const Clock& clock = tour.clock;
  return {
      {"workflow-library-empty",
       studioFramed([] { return new WorkflowLibraryScreen(WorkflowTemplateRegistry(std::map<QString, WorkflowDefinition>{})); })},
      {"workflow-library", studioFramed([] { return new WorkflowLibraryScreen(sampleTemplates()); })},
      {"workflow-editor",
       studioFramed([] { return new WorkflowEditorScreen(WorkflowValidationService({}, {}), QStringLiteral("manual.noop")); })},
      {"workflow-editor-issues", studioFramed([] {
         // The first list given to the validation service is empty, so it does not contain the
         // editor's command "manual.noop". That is what sets this scene apart from the valid one,
         // which uses the same id and steps.
         auto* screen = new WorkflowEditorScreen(WorkflowValidationService({}, {}), QStringLiteral("manual.noop"));
         screen->findChild<QLineEdit*>(QStringLiteral("editor-id"))->setText(QStringLiteral("wf-1"));
         screen->findChild<QLineEdit*>(QStringLiteral("editor-name"))->setText(QStringLiteral("Nightly export"));
         screen->findChild<QLineEdit*>(QStringLiteral("editor-steps"))->setText(QStringLiteral("render, pack"));
         return screen;
       })},
      {"workflow-editor-valid", studioFramed([] {
         // Here "manual.noop" is in the service's first list, so the same "render, pack" steps
         // pass.
         auto* screen =
             new WorkflowEditorScreen(WorkflowValidationService({QStringLiteral("manual.noop")}, {}),
                                      QStringLiteral("manual.noop"));
         // The name field stays empty: an id and steps are enough for a valid draft.
         screen->findChild<QLineEdit*>(QStringLiteral("editor-id"))->setText(QStringLiteral("wf-1"));
         screen->findChild<QLineEdit*>(QStringLiteral("editor-steps"))->setText(QStringLiteral("render, pack"));
         return screen;
       })},
      {"execution-monitor", studioFramed([] { return new ExecutionMonitorScreen(WorkflowMonitorSnapshot{}); })},
      {"rule-editor", studioFramed([&clock] {
         // Only the workflow field is filled in, so the other fields show their starting state.
         auto* screen = new RuleEditorScreen({}, {}, clock);
         screen->findChild<QLineEdit*>(QStringLiteral("editor-workflow"))->setText(QStringLiteral("wf-1"));
         return screen;
       })},
      {"automation-templates", studioFramed([&clock] { return new AutomationTemplatesScreen({}, clock); })},
      {"automation-center", studioFramed([] { return new AutomationCenterScreen({}, {}); })},
      {"automation-center-metrics", studioFramed([] {
         // Includes a zero beside other figures, so the picture shows how an empty count looks.
         return new AutomationCenterScreen(
             {}, {{QStringLiteral("Rules"), 0}, {QStringLiteral("Runs today"), 12}, {QStringLiteral("Failed"), 1}});
       })},
      {"collaboration-comments", studioFramed([&clock] {
         // The comments are sent through the input and the send button, as a user would do it.
         // click() works on a screen that has not been shown yet, so this can happen before
         // framing.
         auto* screen = new CollaborationCommentsScreen({}, &clock);
         for (const char* text : {"The second act needs a darker palette.", "Agreed, I will update the boards."}) {
           screen->findChild<QLineEdit*>(QStringLiteral("project-comments-input"))->setText(QString::fromUtf8(text));
           screen->findChild<QToolButton*>(QStringLiteral("project-comments-send"))->click();
         }
         return screen;
       })},
      {"release-discovery", studioFramed([&providers] { return new DiscoveryHomeScreen(providers); })},
      {"release-public-project-page", studioFramed([&providers] { return new PublicProjectPageScreen(providers); })},
      {"release-publishing-dashboard-900",
       studioFramed([&providers] { return new PublishingDashboardScreen(providers); }, {900, 600})},
      {"release-publishing-dashboard-899",
       studioFramed([&providers] { return new PublishingDashboardScreen(providers); }, {899, 600})},
      {"release-publishing-workspace-900",
       studioFramed([&providers] { return new PublishingWorkspaceScreen(providers); }, {900, 600})},
      {"release-publishing-workspace-899",
       studioFramed([&providers] { return new PublishingWorkspaceScreen(providers); }, {899, 600})},
      {"release-revenue", studioFramed([&providers] { return new RevenueDashboardScreen(providers); })},
  };
}

// Ties the fixture type to the scene list under the group name "studio_modules". It is declared
// below kStudioSize, which is therefore initialised first.
const TourScenes<StudioTour> studioTourScenes("studio_modules", studioScenes);

}  // namespace
}  // namespace zelk::testing
