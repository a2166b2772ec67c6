#pragma once
// A collapsed side panel shown for a moment over the centre: a raised
// surface with a 30-high header (label, pin, close), a divider and the
// panel's view. It is its own focus scope ("Panel peek"), takes the focus
// once it has been drawn, and Escape inside it closes it.
#include <QFrame>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace zelk {

class PeekPanel final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kHeaderHeight = 30;
  static constexpr int kElevation = 12;

  PeekPanel(const QString& label, std::function<void()> close, std::function<void()> pin, QWidget* parent = nullptr);

  void setContent(QWidget* view);
  QWidget* content() const { return m_content; }
  QString label() const { return m_label; }

 private:
  QString m_label;
  QVBoxLayout* m_body;
  QWidget* m_content = nullptr;
};

}  // namespace zelk
