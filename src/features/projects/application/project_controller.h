#pragma once
// The list of projects as the screens see it, in registry order, and the
// operations that change it. After each operation the list is read again
// and published; a failed operation leaves the previous list.
#include "core/domain/project_model.h"
#include "core/errors.h"
#include "core/state/async_notifier.h"

#include <QString>

#include <exception>
#include <memory>
#include <vector>

namespace zelk {

class ProjectRepository;

// A move that failed, after which the project it closed could not be opened
// again either. Its message joins both reasons; a screen words each of them
// in its own language from the two failures it keeps.
class MoveNotReopenedError final : public StateError {
 public:
  MoveNotReopenedError(std::exception_ptr moveFailure, std::exception_ptr reopenFailure);
  QString typeName() const override { return QStringLiteral("StateError"); }
  const std::exception_ptr& moveFailure() const { return m_moveFailure; }
  const std::exception_ptr& reopenFailure() const { return m_reopenFailure; }

 private:
  std::exception_ptr m_moveFailure;
  std::exception_ptr m_reopenFailure;
};

class ProjectController final : public AsyncNotifier<std::vector<ProjectModel>> {
 public:
  static inline const QString kProjectVersion = QStringLiteral("0.1.0");

  QCoro::Task<std::vector<ProjectModel>> build() override;

  // A new package under `locationFolder` (the projects root when empty),
  // registered. When the registry write fails the package is deleted again;
  // when only reading the list afterwards fails, both stay and the error
  // reaches the caller.
  QCoro::Task<ProjectModel> createProject(QString name, QString description, QString locationFolder);
  // Closes the project first when it is open. The package stays on disk.
  QCoro::Task<void> deleteProject(QString projectId);
  // Closes the project first when it is open, and returns the package
  // folder at its new place under `destinationParent`. A move that fails
  // (refused while another program reads the database, or put back) opens
  // the project again when it was open, and raises its reason.
  QCoro::Task<QString> moveProject(QString destinationParent, QString projectId);
  // Copies the image into the package folder as "cover-<ms><.ext>" and
  // records it. The previous cover goes only when it is a file this did the
  // same to: a bare "cover-" file name in the package folder.
  QCoro::Task<void> setCover(QString projectId, QString imageFile);

  // Whether a stored thumbnail path names a cover that setCover made.
  static bool isOwnCoverName(const QString& thumbnailPath);

 private:
  QCoro::Task<void> publish(std::shared_ptr<ProjectRepository> repository);
  QCoro::Task<void> refreshInPlace();
  // Whether the project was open.
  QCoro::Task<bool> closeIfOpen(QString projectId);
  void forgetCurrentProject(const QString& projectId);
  std::shared_ptr<ProjectRepository> repository() const;
};

inline const AsyncNotifierProvider<ProjectController> projectControllerProvider{"projectControllerProvider"};

}  // namespace zelk
