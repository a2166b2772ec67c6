#pragma once
#include <QWidget>

#include <vector>

class QLabel;
class QToolButton;

namespace zelk {

// A preview of the mobile navigation bar: choosing a destination shows its
// name; the choice lasts while the screen is shown.
class MobileNavigationScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit MobileNavigationScreen(QWidget* parent = nullptr);

  int selectedIndex() const { return m_selected; }
  void select(int index);

 private:
  void paintDestinations();

  int m_selected = 0;
  QLabel* m_body;
  std::vector<QToolButton*> m_destinations;
};

}  // namespace zelk
