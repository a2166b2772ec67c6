#pragma once
// The title bar at the top of a page: the title in the theme's large title
// style over the page background, with a divider below.
#include <QFrame>

#include <functional>

class QLabel;

namespace zelk {

class ZelkAppBar final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kHeight = 56;

  explicit ZelkAppBar(const QString& title, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return m_title; }
  // Puts the arrow-back button "app-bar-back" before the title; a bar that
  // has one keeps it.
  void addBackButton(std::function<void()> back);
  bool hasBackButton() const;

 private:
  QLabel* m_title;
};

}  // namespace zelk
