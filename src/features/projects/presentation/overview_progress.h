#pragma once
// The overview's four counters, in equal bordered cells: chapters, scenes,
// words and assets, each number grouped by thousands with ",".
#include "features/projects/domain/project_overview_data.h"

#include <QWidget>

namespace zelk {

class OverviewProgress final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kGap = 10;

  explicit OverviewProgress(const ProjectOverviewData& data, QWidget* parent = nullptr);
};

}  // namespace zelk
