#pragma once
// The bible page's factions card: one tile per faction of the open project
// and the button that creates one.
#include "features/bible/presentation/bible_project_section.h"
#include "features/bible/presentation/project_bible_screen.h"

#include <optional>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace zelk {

class FactionsSection final : public BibleProjectSection {
 public:
  FactionsSection(ProviderContainer& providers, ProjectBibleScreen::FactionLoader loader);

 private:
  QCoro::Task<void> load() override;
  void render() override;
  QCoro::Task<void> createFaction();

  ProjectBibleScreen::FactionLoader m_loader;
  std::optional<std::vector<FactionModel>> m_factions;
  QVBoxLayout* m_list;
  QHBoxLayout* m_buttonRow;
  QPushButton* m_add;
};

}  // namespace zelk
