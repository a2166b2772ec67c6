#pragma once
// Asks what "Use as Reference" or "Compare with Primary" needs for one
// output: the owner asset, the reference type and, for a promotion, the
// reference's name and whether it becomes the primary one. Open it with
// open(); after it is accepted, draft() holds the answer.
#include "features/ai/domain/generation_promotion_draft.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zelk {

class GenerationPromotionDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kColumnWidth = 360;

  GenerationPromotionDialog(const QString& outputId, bool forComparison, QWidget* parent = nullptr);

  const std::optional<GenerationPromotionDraft>& draft() const { return m_draft; }
  bool isForComparison() const { return m_forComparison; }

 private:
  void confirm();

  bool m_forComparison;
  QLineEdit* m_owner;
  QLineEdit* m_name = nullptr;
  QComboBox* m_type;
  QCheckBox* m_primary = nullptr;
  QPushButton* m_confirm;
  std::optional<GenerationPromotionDraft> m_draft;
};

}  // namespace zelk
