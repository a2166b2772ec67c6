/*
 * Hosts the scene workspace as the bottom page of a stack and puts further pages over it, each
 * framed with an app bar. The workspace reaches the stack through a callback into pushPage, and a
 * pushed page's back button leads to popPage, which never removes the bottom page. Undo and redo
 * keys go to the command bus of the project session open at that moment.
 */
#include "features/story/presentation/scene_page.h"

#include "core/async/launch_action.h"
#include "design_system/zelk_app_bar.h"
#include "features/story/presentation/scene_workspace_screen.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelk {

ScenePage::ScenePage(ProviderContainer& providers, const QString& sceneId, const QString& title,
                     Navigation navigation, QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget(this)) {
  setObjectName(QStringLiteral("scene-page"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_stack);
  const QPointer<ScenePage> self(this);
  auto* screen = new SceneWorkspaceScreen(providers, sceneId, title,
                                          {navigation.openAssets, [self](const QString& pageTitle, QWidget* body) {
                                             if (self) {
                                               self->pushPage(pageTitle, body);
                                             } else {
                                               // The callback takes ownership of `body`; with the
                                               // page gone nobody else would delete it.
                                               delete body;
                                             }
                                           }});
  m_stack->addWidget(framed(QStringLiteral("SCENE"), screen, navigation.back));
  // The page stands outside the desktop shell, whose keys undo and redo the
  // project's changes; the timeline's moves are such changes. A focused text
  // field keeps these keys for its own text.
  ProviderContainer* container = &providers;
  const auto bind = [this, container](const QKeySequence& keys, bool redo) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    // Holding the keys down undoes or redoes one change, not a run of them.
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [this, container, redo] {
      // Read at each key press, not once at construction, so the keys act on the session that is
      // current then. Without a session they do nothing.
      const AsyncValue<std::shared_ptr<ProjectSession>> sessions = container->read(projectSessionProvider);
      const std::shared_ptr<ProjectSession> session = sessions.valueOrNull() ? *sessions.valueOrNull() : nullptr;
      if (!session) return;
      CommandBus& bus = session->mutationRuntime().bus();
      async::launchAction(this, redo ? QStringLiteral("Redo") : QStringLiteral("Undo"), redo ? bus.redo() : bus.undo());
    });
  };
  bind(QKeySequence(Qt::CTRL | Qt::Key_Z), false);
  bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), true);
  bind(QKeySequence(Qt::CTRL | Qt::Key_Y), true);
}

// Wraps `body` under an app bar in a new page that owns both, so deleting the page deletes them
// too. The object name comes from the title: "TIMELINE" gives "timeline-stack-page". An empty
// `back` leaves the bar without a back button.
QWidget* ScenePage::framed(const QString& title, QWidget* body, std::function<void()> back) {
  auto* page = new QWidget;
  page->setObjectName(title.toLower() + QStringLiteral("-stack-page"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new ZelkAppBar(title, page);
  if (back) bar->addBackButton(std::move(back));
  column->addWidget(bar);
  column->addWidget(body, 1);
  return page;
}

void ScenePage::pushPage(const QString& title, QWidget* body) {
  const QPointer<ScenePage> self(this);
  QWidget* page = framed(title, body, [self] {
    if (self) self->popPage();
  });
  m_stack->addWidget(page);
  m_stack->setCurrentWidget(page);
}

void ScenePage::popPage() {
  // With the scene's page and a timeline the count is 2: widget 1 is taken out and index 0 is
  // shown. At a count of 1 nothing happens.
  if (m_stack->count() <= 1) return;
  QWidget* top = m_stack->widget(m_stack->count() - 1);
  m_stack->removeWidget(top);
  m_stack->setCurrentIndex(m_stack->count() - 1);
  // Taking a page out of the stack does not delete it. Deletion waits for the event loop, because
  // the page's own back button may be what is running this call.
  top->deleteLater();
}

int ScenePage::depth() const { return m_stack->count(); }

// Pushing and popping both select the last page, so the current page is also the top of the stack.
QWidget* ScenePage::topPage() const { return m_stack->currentWidget(); }

}  // namespace zelk
