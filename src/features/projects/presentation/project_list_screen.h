#pragma once
// The list of the registry's projects as cards, with the way to a new
// project and, per project, setting its cover, moving its package and
// removing it from the registry. A view over the project controller.
#include "core/domain/project_model.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class ProjectListScreen final : public QWidget {
  Q_OBJECT

 public:
  using Navigate = std::function<void(const QString& location)>;

  static constexpr int kMargin = 32;
  static constexpr int kHeaderGap = 28;

  ProjectListScreen(ProviderContainer& providers, Navigate go, QWidget* parent = nullptr);
  ~ProjectListScreen() override;

  // The line a refused move shows, all in the move's language.
  static QString moveRefusalLine(const std::exception_ptr& failure);

 private:
  enum class Shown { nothing, loading, error, empty, grid };

  void refresh();
  void showBody(QWidget* body, Shown shown);
  QWidget* buildGrid(const std::vector<ProjectModel>& projects);
  void openProject(const ProjectModel& project);
  void confirmDelete(const ProjectModel& project);
  void pickCover(const ProjectModel& project);
  void startMove(const ProjectModel& project);

  static QCoro::Task<void> deleteConfirmed(QPointer<ProjectListScreen> self, ProjectModel project);
  static QCoro::Task<void> runPickCover(QPointer<ProjectListScreen> self, ProjectModel project);
  static QCoro::Task<void> runMove(QPointer<ProjectListScreen> self, ProjectModel project);

  ProviderWatcher* m_watcher;
  Navigate m_go;
  QVBoxLayout* m_bodyLayout = nullptr;
  QWidget* m_body = nullptr;
  Shown m_shown = Shown::nothing;
  QString m_shownError;
  std::optional<std::vector<ProjectModel>> m_shownProjects;
};

}  // namespace zelk
