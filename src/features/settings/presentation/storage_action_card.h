#pragma once
// One action of the storage screen: a title, a path field with its run
// button (side by side from 420 wide, the button below the field when
// narrower) and the action's last result.
#include <QWidget>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zelk {

class StorageActionCard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSideBySideWidth = 420;

  StorageActionCard(const QString& title, const QString& fieldKey, const QString& buttonKey,
                    const QString& resultKey = {}, QWidget* parent = nullptr);

  QLineEdit* field() const { return m_field; }
  QPushButton* button() const { return m_button; }
  void setBusy(bool busy);
  // An empty text hides the result line.
  void setResult(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* m_field;
  QPushButton* m_button;
  QLabel* m_result;
  QBoxLayout* m_inputRow;
};

}  // namespace zelk
