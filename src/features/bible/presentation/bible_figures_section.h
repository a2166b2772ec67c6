#pragma once
// The bible page's figure cards (the overview grid's, canon health and canon
// conflicts) and the section that fills them from the open project.
#include "features/bible/data/bible_figures_reader.h"
#include "features/bible/presentation/bible_project_section.h"

#include <optional>

class QProgressBar;

namespace zelk {

class ThemedLabel;

// A figure card of the overview grid: an icon, `label` and `value`.
QWidget* bibleMetricCard(const QString& label, const QString& value);
QWidget* bibleCanonHealthCard();
QWidget* bibleConflictCard();

// The overview grid, which also fills the canon health and conflict cards:
// every figure is counted from the open project, and none is shown before
// it has been read.
class BibleFiguresSection final : public BibleProjectSection {
 public:
  explicit BibleFiguresSection(ProviderContainer& providers);

  // The labels the figures go to, found by name in the cards once built.
  void showFiguresIn(QWidget* canonEntries, QWidget* worldbuilding, QWidget* historicalEvents, QWidget* health,
                     QWidget* conflicts);

 private:
  QCoro::Task<void> load() override;
  void render() override;

  bool m_open = false;
  std::optional<BibleFigures> m_figures;
  ThemedLabel* m_canonEntries = nullptr;
  ThemedLabel* m_worldbuilding = nullptr;
  ThemedLabel* m_historicalEvents = nullptr;
  ThemedLabel* m_healthValue = nullptr;
  ThemedLabel* m_healthLine = nullptr;
  QProgressBar* m_healthBar = nullptr;
  ThemedLabel* m_unresolved = nullptr;
};

}  // namespace zelk
