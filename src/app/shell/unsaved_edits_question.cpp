#include "app/shell/unsaved_edits_question.h"

#include "design_system/zelk_titled_dialog.h"
#include "core/async/completer.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_qt_style.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/unsaved_edits_error.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace zelk {

namespace {

QString questionBody(bool kept, ProjectLeaving leaving) {
  if (leaving == ProjectLeaving::quitting) {
    return kept ? QStringLiteral("The last changes could not be written to the project (%1). They are kept for "
                                 "recovery and offered the next time the project opens.")
                : QStringLiteral("The last changes could not be written to the project (%1), nor kept for recovery. "
                                 "If you quit now, they are lost.");
  }
  return kept ? QStringLiteral("The last changes could not be written to the project (%1). They are kept for "
                               "recovery and offered the next time the project opens.")
              : QStringLiteral("The last changes could not be written to the project (%1), nor kept for recovery. "
                               "If you close the project now, they are lost.");
}

QString goOnLabel(bool kept, ProjectLeaving leaving) {
  if (leaving == ProjectLeaving::quitting) {
    return kept ? QStringLiteral("Quit and keep for recovery") : QStringLiteral("Quit and lose them");
  }
  return kept ? QStringLiteral("Close the project and keep for recovery")
              : QStringLiteral("Close the project and lose them");
}

}  // namespace

QCoro::Task<UnsavedEditsAnswer> askAboutUnsavedEdits(QPointer<QWidget> parent, QString reason, bool kept,
                                                     ProjectLeaving leaving) {
  if (!parent) co_return UnsavedEditsAnswer::stay;
  auto* dialog = new QDialog(parent);
  auto* buttons = setUpTitledQuestion(*dialog, QStringLiteral("exit-guard-unsaved-dialog"),
                                      QStringLiteral("Your latest edits could not be saved"),
                                      questionBody(kept, leaving).arg(reason));

  const Completer<UnsavedEditsAnswer> answered;
  const auto addButton = [&](const QString& label, const QString& key, UnsavedEditsAnswer answer) {
    auto* button = new QPushButton(label, dialog);
    button->setObjectName(key);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, answered, answer] {
      if (!answered.isCompleted()) answered.complete(answer);
      dialog->close();
    });
    buttons->addWidget(button);
    return button;
  };
  addButton(goOnLabel(kept, leaving), QStringLiteral("exit-guard-keep"), UnsavedEditsAnswer::keepForRecovery);
  addButton(QStringLiteral("Stay open"), QStringLiteral("exit-guard-stay"), UnsavedEditsAnswer::stay);
  QPushButton* retry =
      addButton(QStringLiteral("Save again"), QStringLiteral("exit-guard-save-again"), UnsavedEditsAnswer::saveAgain);
  setButtonVariant(retry, QStringLiteral("filled"));
  retry->setDefault(true);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answered](int) {
    if (!answered.isCompleted()) answered.complete(UnsavedEditsAnswer::stay);
    dialog->deleteLater();
  });
  QObject::connect(dialog, &QObject::destroyed, [answered] {
    if (!answered.isCompleted()) answered.complete(UnsavedEditsAnswer::stay);
  });
  dialog->open();
  const UnsavedEditsAnswer answer = co_await answered.future();
  co_return answer;
}

QCoro::Task<ProjectCloseOutcome> closeProjectAsking(ProviderContainer* providers, QPointer<QWidget> parent,
                                                    ProjectLeaving leaving) {
  const std::shared_ptr<ProjectSessionController> sessions = providers->notifier(projectSessionProvider);
  for (;;) {
    std::optional<QString> unsaved;
    bool kept = true;
    std::exception_ptr failure;
    try {
      co_await sessions->closeProject();
      co_return ProjectCloseOutcome{};
    } catch (const UnkeptEditsError& error) {
      unsaved = error.userMessage();
      kept = false;
    } catch (const UnsavedEditsError& error) {
      // Nothing was closed: the user decides what becomes of the edit.
      unsaved = error.userMessage();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!unsaved) co_return ProjectCloseOutcome{ProjectCloseOutcome::Kind::failed, failure};
    const UnsavedEditsAnswer answer = co_await askAboutUnsavedEdits(parent, *unsaved, kept, leaving);
    if (answer == UnsavedEditsAnswer::stay) co_return ProjectCloseOutcome{ProjectCloseOutcome::Kind::stayed, {}};
    if (answer == UnsavedEditsAnswer::keepForRecovery) {
      const AsyncValue<std::shared_ptr<ProjectSession>> open = providers->read(projectSessionProvider);
      if (const auto* session = open.valueOrNull(); session != nullptr && *session) {
        (*session)->keepUnsavedEditsOnClose();
      }
    }
  }
}

}  // namespace zelk
