#pragma once
// The bible page's era card: the first eras of the open project with their
// dates and the count of all of them, or why there are none to show.
#include "features/bible/domain/bible_models.h"
#include "features/bible/presentation/bible_project_section.h"

#include <optional>
#include <vector>

class QVBoxLayout;

namespace zelk {

class BibleTimelineCard final : public BibleProjectSection {
 public:
  explicit BibleTimelineCard(ProviderContainer& providers);

 private:
  QCoro::Task<void> load() override;
  void render() override;

  bool m_open = false;
  std::vector<TimelineEraModel> m_eras;
  std::optional<QString> m_failure;
  QVBoxLayout* m_list;
};

}  // namespace zelk
