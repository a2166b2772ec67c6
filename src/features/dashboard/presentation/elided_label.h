#pragma once
// One line of text that ends in "…" when it does not fit, and may shrink to
// nothing in a row.
#include <QColor>
#include <QWidget>

namespace zelk {

class ElidedLabel final : public QWidget {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

  const QString& text() const { return m_text; }
  void setText(const QString& text);
  void setColor(const QColor& color);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
  QColor m_color;
};

}  // namespace zelk
