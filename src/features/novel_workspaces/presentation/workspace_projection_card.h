#pragma once
// The characters linked to the open novel, with a button to link one more
// when a link callback is given. Shown in the story workspace's "Outline"
// and "Planning" sections.
#include "features/novel_workspaces/domain/workspace_projection.h"

#include <QFrame>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelk {

class WorkspaceProjectionCard final : public QFrame {
  Q_OBJECT

 public:
  using Load = std::function<QCoro::Task<WorkspaceProjection>()>;
  // Lets the user pick a character and link it: the novel's new projection,
  // or nothing when the pick was cancelled or the link failed.
  using LinkCallback = std::function<QCoro::Task<std::optional<WorkspaceProjection>>(QString novelWorkspaceId)>;

  WorkspaceProjectionCard(Load load, LinkCallback link, QWidget* parent = nullptr);

  bool isBusy() const { return m_busy; }
  const std::optional<QString>& error() const { return m_error; }
  void addLink();

 private:
  enum class Phase { loading, failed, shown };
  QCoro::Task<void> loadProjection();
  QCoro::Task<void> addLinkTask();
  void rebuild();

  Load m_load;
  LinkCallback m_link;
  Phase m_phase = Phase::loading;
  std::optional<WorkspaceProjection> m_projection;
  bool m_busy = false;
  std::optional<QString> m_error;
  QVBoxLayout* m_body = nullptr;
};

}  // namespace zelk
