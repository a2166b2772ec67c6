#include "app/bootstrap/app_bootstrap.h"

#include "core/diagnostics/crash_diagnostics.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Waits for the first paint of a window, then runs the action once the event
// loop is idle again, i.e. after that frame has been drawn.
class FirstFrameFilter final : public QObject {
 public:
  FirstFrameFilter(QWidget* window, std::function<void()> action)
      : QObject(window), m_action(std::move(action)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!m_fired && event->type() == QEvent::Paint) {
      m_fired = true;
      QTimer::singleShot(0, this, [this] {
        auto action = std::move(m_action);
        deleteLater();
        if (action) action();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_action;
  bool m_fired = false;
};

}  // namespace

void writeStartupDecision(const QString& stateDirectory, const StartupRecoveryOutcome& outcome, const Clock& clock) {
  Json json = Json::object();
  json["mode"] = startupModeName(outcome.mode).toStdString();
  json["attempt"] = outcome.consecutiveFailures;
  json["decidedAt"] = clock.nowUtc().toIso8601String().toStdString();
  try {
    fs::createDirectoriesUnflushed(stateDirectory);
    fs::overwriteRegularFile(paths::join(stateDirectory, QStringLiteral("startup-decision.json")),
                                  QByteArray::fromStdString(toCompactJson(json)));
  } catch (const FileSystemException&) {
    // Best effort: the decision record is never read by the app.
  }
}

BootstrapHandle prepareBootstrap(const WellKnownFolders& folders, const Clock& clock) {
  const BootstrapDirectories directories = BootstrapDirectories::resolve(folders);

  // The hooks stay installed, and keep the diagnostics alive, for the life of
  // the process.
  std::make_shared<CrashDiagnostics>(directories.crashDirectory, QStringList{}, clock)->attach();

  StartupFailureStore store(paths::join(directories.stateDirectory, QStringLiteral("startup.json")));
  const StartupRecoveryOutcome outcome = StartupRecoveryPolicy::decide(
      [&store] { return store.read(); }, [&store](const StartupFailureState& state) { store.write(state); });
  writeStartupDecision(directories.stateDirectory, outcome, clock);
  return BootstrapHandle{store, outcome, directories};
}

void onFirstFrame(QWidget* window, std::function<void()> action) {
  window->installEventFilter(new FirstFrameFilter(window, std::move(action)));
}

}  // namespace zelk
