#pragma once
// What most tour scenes run over: the shell tests' real packages and session
// controller, whose manager can hold, fail or lock an open, and one project
// ("Saga") in the projects root.
#include "app/shell/zelk_app_shell.h"
#include "core/diagnostics/error_hooks.h"
#include "shell/shell_fixture.h"
#include "support/tour/tour_scenes.h"

#include <QDialog>
#include <QVBoxLayout>

namespace zelk::testing {

class ShellTour : public TourFixture, public ShellTest {
 public:
  explicit ShellTour(std::vector<ProviderOverride> extra = {})
      : ShellTest(std::move(extra)), project(createPackage().projectId()) {}
  // Held opens are let go and the project is closed, so that nothing of this
  // fixture outlives it.
  ~ShellTour() override {
    for (Completer<void>& hold : manager->holds) {
      if (!hold.isCompleted()) hold.complete();
    }
    manager->holds.clear();
    drainEvents();
    try {
      blockingWait(container->notifier(projectSessionProvider)->closeProject());
    } catch (...) {
      ADD_FAILURE() << "the tour's project did not close: " << errorText(std::current_exception()).toStdString();
    }
  }

  using ShellTest::container;
  using ShellTest::createPackage;
  using ShellTest::manager;
  using ShellTest::openProjectId;
  using ShellTest::root;
  using ShellTest::router;
  using ShellTest::setup;

  // A package named `name` in the projects root; its id.
  QString createProject(const QString& name, const QString& description) {
    return blockingWait(m_service.create(description, name)).projectId();
  }
  std::shared_ptr<ProjectSession> open(const QString& projectId) {
    return blockingWait(container->notifier(projectSessionProvider)->openProject(projectId));
  }
  // The app shell around the project `id`, as the router shows it.
  std::function<QWidget*()> shellFor(const QString& id) {
    return [this, id]() -> QWidget* { return new ZelkAppShell(*container, *router, {}, {}, id); };
  }
  // Ready once the app shell in `root` has opened `id`.
  std::function<bool(QWidget*)> shellOpen(const QString& id) {
    return [this, id](QWidget* root) {
      auto* shell = qobject_cast<ZelkAppShell*>(root);
      if (shell == nullptr) shell = root->findChild<ZelkAppShell*>();
      return shell != nullptr && std::holds_alternative<ProjectOpenIdle>(shell->state()) && openProjectId() == id;
    };
  }

  const QString project;

 private:
  void TestBody() override {}
};

// `widget` in a frame of a fixed size, as a window of that size shows it.
inline QWidget* inFrame(QWidget* widget, QSize size) {
  auto* frame = new QWidget;
  frame->setFixedSize(size);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(widget);
  return frame;
}

// A dialog drawn inside a plain frame, as the app shows it over a window.
inline QWidget* dialogInFrame(QDialog* dialog) {
  auto* frame = new QWidget;
  auto* column = new QVBoxLayout(frame);
  dialog->setWindowFlags(Qt::Widget);
  dialog->setAutoFillBackground(true);
  column->addWidget(dialog, 0, Qt::AlignCenter);
  return frame;
}

}  // namespace zelk::testing
