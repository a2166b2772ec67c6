#pragma once
// The title bar at the top of a page: the title in the theme's large title
// style over the page background, with a divider below.
#include <QFrame>

class QLabel;

namespace zelk {

class ZelkAppBar final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kHeight = 56;

  explicit ZelkAppBar(const QString& title, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return m_title; }

 private:
  QLabel* m_title;
};

}  // namespace zelk
