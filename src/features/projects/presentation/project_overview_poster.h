#pragma once
// The open project's overview poster: its cover, identity, synopsis, map,
// cast, factions, eras, progress counters and notes on one page. Empty
// without an open project.
#include "features/projects/domain/project_overview_data.h"
#include "features/poster/domain/poster_document.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace zelk {

class BlueprintPoster;
class PosterActions;
class ProviderContainer;
class ProviderWatcher;

class ProjectOverviewPoster final : public QWidget {
  Q_OBJECT

 public:
  explicit ProjectOverviewPoster(ProviderContainer& providers, QWidget* parent = nullptr);
  ~ProjectOverviewPoster() override;

  BlueprintPoster* poster() const { return m_poster; }

 private:
  struct Shown {
    QString projectId;
    QString name;
    ProjectOverviewData data;
    bool operator==(const Shown& other) const = default;
  };

  void refresh();
  void build(const Shown& shown, const PosterDocument& document);

  ProviderWatcher* m_watcher;
  std::optional<Shown> m_shown;
  BlueprintPoster* m_poster = nullptr;
  std::shared_ptr<PosterActions> m_actions;
};

}  // namespace zelk
