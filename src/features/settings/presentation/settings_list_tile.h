#pragma once
// A list row of the settings screens: a leading icon in the accent colour,
// a title, an optional subtitle and, for rows that open a screen, a chevron.
// Rows without an action react to nothing.
#include <QWidget>

#include <functional>

class QLabel;

namespace zelk {

class SettingsListTile final : public QWidget {
  Q_OBJECT

 public:
  SettingsListTile(const QString& icon, const QString& title, const QString& subtitle = {},
                   std::function<void()> onTap = {}, bool chevron = false, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return m_title; }
  QLabel* subtitleLabel() const { return m_subtitle; }
  bool isTappable() const { return static_cast<bool>(m_onTap); }
  void setTexts(const QString& title, const QString& subtitle);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QLabel* m_title;
  QLabel* m_subtitle;
  std::function<void()> m_onTap;
};

}  // namespace zelk
