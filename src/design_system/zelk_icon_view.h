#pragma once
// One of the app's line icons at a fixed size, drawn in a colour of the
// current palette and redrawn when the theme changes.
#include <QColor>
#include <QWidget>

#include <functional>

namespace zelk {

struct ZelkPalette;

class ZelkIconView final : public QWidget {
  Q_OBJECT

 public:
  // `color` picks the colour from the palette in force when painting.
  ZelkIconView(const QString& name, int size, std::function<QColor(const ZelkPalette&)> color,
               QWidget* parent = nullptr);

  const QString& iconName() const { return m_name; }
  void setIconName(const QString& name);
  QSize sizeHint() const override { return {m_size, m_size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_name;
  int m_size;
  std::function<QColor(const ZelkPalette&)> m_color;
};

}  // namespace zelk
