#pragma once
// A notice at the foot of a window in the theme's notice look: as wide as the
// theme says (a narrower window keeps the margin on both sides), centred, the
// margin clear of the window's foot, raised above the page by its elevation.
// How long it stays and what replaces it is up to whoever shows notices.
#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace zelk {

class ZelkNotice final : public QFrame {
  Q_OBJECT

 public:
  // Placed over `host`'s content and kept at its foot as it resizes. With an
  // action label, a button at the end runs `onAction`.
  ZelkNotice(const QString& text, QWidget* host, const QString& actionLabel = {},
             std::function<void()> onAction = {});

  // A failure or a refusal: the text stands in the danger colour.
  void setFailure(bool failure);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void place();
  void themeChanged();

  QLabel* m_text;
  bool m_failure = false;
  std::function<void()> m_onAction;
};

}  // namespace zelk
