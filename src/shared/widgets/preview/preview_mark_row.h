#pragma once
// A row of a mark (radio, check box, step state) and a title with an
// optional line below. An emphasised row has its title semibold in the
// primary text colour, the others regular in the secondary one; the mark is
// in the accent colour when `accentMark`, else muted. With a tap action the
// row answers the mouse and Space or Enter.
#include <QWidget>

#include <functional>

namespace zelk {

class PreviewMarkRow final : public QWidget {
  Q_OBJECT

 public:
  PreviewMarkRow(const QString& markIcon, bool accentMark, const QString& title, bool emphasised,
                 const QString& subtitle = {}, std::function<void()> onTap = {}, QWidget* parent = nullptr);

  const QString& markIcon() const { return m_markIcon; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString m_markIcon;
  std::function<void()> m_onTap;
};

}  // namespace zelk
