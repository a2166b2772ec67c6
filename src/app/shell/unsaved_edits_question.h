#pragma once
// The question asked whenever the open project is about to close while an
// editor's edit could not be saved: save again, go on (keeping the edit for
// recovery when the journal holds it, losing it when not) or stay. Quitting
// and leaving the project for another ask the same question in their words.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <exception>

namespace zelk {

class ProviderContainer;

enum class UnsavedEditsAnswer { saveAgain, keepForRecovery, stay };
enum class ProjectLeaving { quitting, closingProject };

// `kept`: whether the edits are in the journal; when not, going on loses
// them and the question says so.
QCoro::Task<UnsavedEditsAnswer> askAboutUnsavedEdits(QPointer<QWidget> parent, QString reason, bool kept,
                                                     ProjectLeaving leaving);

struct ProjectCloseOutcome {
  enum class Kind { closed, stayed, failed };
  Kind kind = Kind::closed;
  // Why the close failed, for `failed`.
  std::exception_ptr error;
};

// Closes the open project through the session controller. When an editor's
// final save (or an edit the session holds) fails, asks over `parent` and
// does what the user answers, as often as they choose to save again.
QCoro::Task<ProjectCloseOutcome> closeProjectAsking(ProviderContainer* providers, QPointer<QWidget> parent,
                                                    ProjectLeaving leaving);

}  // namespace zelk
