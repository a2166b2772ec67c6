#pragma once
// "Filter Characters": the character group's role, importance and point of
// view. Apply closes with Accepted, "Reset" with kReset, dismissing with
// Rejected.
#include "features/narrative/application/explorer_narrative_filter.h"

#include <QDialog>

class QComboBox;

namespace zelk {

class NarrativeFilterDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kReset = 2;

  NarrativeFilterDialog(const NarrativeCharacterFilter& current, QWidget* parent);

  NarrativeCharacterFilter pending() const;

 private:
  QComboBox* m_role;
  QComboBox* m_importance;
  QComboBox* m_pov;
};

}  // namespace zelk
