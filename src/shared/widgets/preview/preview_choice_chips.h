#pragma once
// A wrapping group of choice chips of which exactly one shows selected.
// Selecting a chip reports its index; selecting the selected chip keeps it.
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace zelk {

class PreviewChoiceChips final : public QWidget {
  Q_OBJECT

 public:
  // Each chip is named `namePrefix` + its label.
  PreviewChoiceChips(const QStringList& labels, int selected, std::function<void(int)> onSelected,
                     const QString& namePrefix = QStringLiteral("chip-"), QWidget* parent = nullptr);

  int selected() const { return m_selected; }
  QPushButton* chip(int index) const { return m_chips.value(index); }

 private:
  void restyle();

  QList<QPushButton*> m_chips;
  int m_selected;
};

}  // namespace zelk
