#pragma once
// The four steps of listing a product. Nothing is listed: "Finish" does
// nothing, and "Cancel" only asks to close the page.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace zelk {

class CreateProductWizardScreen final : public QWidget {
  Q_OBJECT

 public:
  // `cancel` closes the page when there is one to close.
  explicit CreateProductWizardScreen(std::function<void()> cancel = {}, QWidget* parent = nullptr);

  int step() const { return m_step; }

 private:
  void showStep();

  std::function<void()> m_cancel;
  int m_step = 0;
  QWidget* m_chips;
  QLabel* m_heading;
  QPushButton* m_next;
};

}  // namespace zelk
