#pragma once
// The base of the bible page's live sections: a section that follows the open
// project, loading when first shown and whenever the project changes, and
// dropping a load that finished too late.
#include "core/async/generation_counter.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

namespace zelk {

class ProjectSession;
class ProviderContainer;
class ProviderWatcher;

// The id of the session's project; empty without a session.
QString bibleProjectIdOf(const std::shared_ptr<ProjectSession>& session);

class BibleProjectSection : public QWidget {
 public:
  explicit BibleProjectSection(ProviderContainer& providers);

  void setWindowCompact(bool compact);

 protected:
  void showEvent(QShowEvent* event) override;

  virtual QCoro::Task<void> load() = 0;
  virtual void render() = 0;

  std::shared_ptr<ProjectSession> session();
  // True when a load of `generation` for `projectId` may still be shown.
  bool stillWanted(GenerationCounter::Generation generation, const QString& projectId);
  void reload();

  ProviderContainer& m_providers;
  GenerationCounter m_generation;
  bool m_windowCompact = false;

 private:
  void follow();

  ProviderWatcher* m_watcher;
  QString m_projectId;
  bool m_followed = false;
  bool m_shown = false;
  bool m_arranged = false;
};

}  // namespace zelk
