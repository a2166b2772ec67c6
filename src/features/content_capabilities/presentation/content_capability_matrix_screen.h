#pragma once
// The content capability catalogue as a searchable list filtered by
// maturity: one expandable card per module. Its only state is the search
// text and the chosen maturity; nothing is kept when it closes.
#include "features/content_capabilities/domain/content_capability.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace zelk {

class CapabilityModuleRow;

class ContentCapabilityMatrixScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxContentWidth = 1180;

  explicit ContentCapabilityMatrixScreen(QWidget* parent = nullptr);

  QLineEdit* searchField() const { return m_search; }
  std::optional<ContentModuleMaturity> selectedMaturity() const { return m_selected; }
  // The module ids listed now, in order.
  QStringList visibleModuleIds() const;
  // Clears the search text and the maturity filter at once.
  void resetFilters();
  // None selects "Semua".
  void selectMaturity(std::optional<ContentModuleMaturity> maturity);

 private:
  QWidget* buildFilters();
  void refresh();
  void restyle();

  QLineEdit* m_search = nullptr;
  QLabel* m_count = nullptr;
  QWidget* m_empty = nullptr;
  QList<CapabilityModuleRow*> m_rows;
  QList<QAbstractButton*> m_chips;
  std::optional<ContentModuleMaturity> m_selected;
};

}  // namespace zelk
