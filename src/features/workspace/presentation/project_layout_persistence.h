#pragma once
// Shows its child (the workspace layout shell) and keeps the panel layout
// of one project: restores the project's layout when a project is given,
// and writes every later change back once the layout has been still for
// 400 ms, to the project that was shown when the change was made. A
// pending write goes out at once when the project changes, among the
// session's final saves (its database still open) and when the view goes;
// a close waits for every write still on its way.
// Without a project nothing is read or written. A write that fails is said
// at the window's foot and tried again after kRetryDelay.
#include "core/async/completer.h"
#include "core/async/event_stream.h"
#include "core/platform/timer_source.h"
#include "core/state/provider_core.h"
#include "features/workspace_contract/domain/panel_layout.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace zelk {

class LayoutPresetRepository;
class ProjectSession;
class ProviderContainer;

class ProjectLayoutPersistence final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kSaveDelay{400};
  static constexpr std::chrono::milliseconds kRetryDelay{5000};

  ProjectLayoutPersistence(ProviderContainer& providers, std::optional<QString> projectId, QWidget* child,
                           QWidget* parent = nullptr);
  ~ProjectLayoutPersistence() override;

  std::optional<QString> projectId() const { return m_projectId; }
  // A different project: the pending write goes to the old one, then the
  // new one's layout is read.
  void setProjectId(std::optional<QString> projectId);
  QWidget* child() const { return m_child; }

 private:
  void schedule(const PanelLayout& layout);
  // Sends the pending layout, if any; gives its write, which lands later.
  std::optional<SharedFuture<void>> flush();
  void written(std::exception_ptr failure, std::shared_ptr<LayoutPresetRepository> repository, QString projectId,
               PanelLayout layout, QPointer<QWidget> host);
  void followSession();

  ProviderContainer& m_providers;
  QWidget* m_child;
  std::optional<QString> m_projectId;
  TimerSource* m_timers;
  std::optional<TimerSource::TimerId> m_timer;
  std::optional<PanelLayout> m_pendingLayout;
  std::shared_ptr<LayoutPresetRepository> m_pendingRepository;
  std::optional<QString> m_pendingProjectId;
  ProviderSubscription m_layoutChanges;
  ProviderSubscription m_sessionChanges;
  std::weak_ptr<ProjectSession> m_session;
  StreamSubscription m_closeFlush;
  StreamSubscription m_sessionClosing;
  bool m_closing = false;
  bool m_failureShown = false;
};

}  // namespace zelk
