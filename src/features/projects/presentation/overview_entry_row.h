#pragma once
// A row of equal cells for the overview's cast or factions: a tile per entry
// (image or person icon, the name in upper case) and numbered placeholders
// for the cells left over ("CHARACTER 03").
#include "features/projects/domain/project_overview_data.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zelk {

class OverviewEntryRow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kGap = 10;

  OverviewEntryRow(const std::vector<OverviewEntry>& entries, int slots, const QString& label,
                   const QString& keyPrefix, std::function<void(const QString& id)> open, QWidget* parent = nullptr);

  // "CHARACTER 01": the label in upper case and the cell's number (from 1).
  static QString placeholderText(const QString& label, int index);
};

}  // namespace zelk
