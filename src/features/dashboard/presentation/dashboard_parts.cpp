/*
 * Builds the labels, icons, buttons, boxes and headers that cards are put together from. A builder
 * returns a new widget without a parent, so the caller owns it until it goes into a layout or
 * another widget. Label and icon colours are read when the widget is built and stay fixed in it,
 * so a new theme needs new widgets. The card header, pill and link row are made from the simpler
 * builders.
 */
#include "features/dashboard/presentation/dashboard_parts.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/dashboard/presentation/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace zelk {

namespace {

QFont fontOf(int pixelSize, bool semiBold) {
  QFont font;
  font.setPixelSize(pixelSize);
  if (semiBold) font.setWeight(QFont::DemiBold);
  return font;
}

// Paints a rounded box behind its children.
class PillFrame final : public QWidget {
 public:
  PillFrame(QColor fill, QColor border, int radius) : m_fill(fill), m_border(border), m_radius(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel inset keeps the 1-pixel border inside the widget; on the edge itself its
    // outer half would be clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A negative radius means fully rounded ends: a widget 24 high has a box of 23 and so a radius
    // of 11.5.
    const double radius = m_radius < 0 ? box.height() / 2 : m_radius;
    painter.setPen(m_border.isValid() ? QPen(m_border, 1) : QPen(Qt::NoPen));
    painter.setBrush(m_fill);
    painter.drawRoundedRect(box, radius, radius);
  }

 private:
  QColor m_fill;
  QColor m_border;
  int m_radius;
};

}  // namespace

const ZelkPalette& dashboardPalette() { return ZelkThemeContext::palette(); }

QLabel* dashboardText(const QString& text, int pixelSize, const QColor& color, bool semiBold) {
  auto* label = new QLabel(text);
  // Plain text keeps names that contain tags from being read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(fontOf(pixelSize, semiBold));
  const QColor shown = color.isValid() ? color : dashboardPalette().textPrimary;
  // HexArgb carries the alpha channel, so translucent colours survive the trip through the style
  // sheet.
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(shown.name(QColor::HexArgb)));
  return label;
}

ElidedLabel* dashboardLine(const QString& text, int pixelSize, const QColor& color, bool semiBold) {
  auto* label = new ElidedLabel(text);
  label->setFont(fontOf(pixelSize, semiBold));
  label->setColor(color.isValid() ? color : dashboardPalette().textPrimary);
  return label;
}

QLabel* dashboardIcon(const QString& name, int size, const QColor& color) {
  auto* label = new QLabel;
  label->setFixedSize(size, size);
  label->setPixmap(ZelkIcons::pixmap(name, size, color, 2.0));
  label->setScaledContents(true);
  label->setAccessibleName(QString());
  return label;
}

QPushButton* dashboardTextButton(const QString& label, std::function<void()> onPressed) {
  auto* button = new QPushButton(label);
  setButtonVariant(button, QStringLiteral("text"));
  // The button is also the context object, so the connection ends with it. An empty callback makes
  // the click do nothing.
  QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  return button;
}

QWidget* dashboardCardHeader(const QString& icon, const QString& title, QWidget* trailing, int titleSize) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(dashboardIcon(icon, 20, dashboardPalette().accentBright));
  // The title takes the free width and can shrink to nothing, so in a tight row it is cut before
  // the icon or the trailing widget.
  row->addWidget(dashboardLine(title, titleSize, {}, true), 1);
  if (trailing != nullptr) row->addWidget(trailing);
  return header;
}

ZelkCard* dashboardCard(QWidget* content, const QString& key, QMargins padding) {
  auto* card = new ZelkCard(content, padding);
  card->setObjectName(key);
  return card;
}

QWidget* dashboardPill(QWidget* content, const QColor& color, double fill, double border, QMargins padding,
                       int radius) {
  return dashboardBox(content, withAlpha(color, fill), withAlpha(color, border), padding, radius);
}

QWidget* dashboardBox(QWidget* content, const QColor& fill, const QColor& border, QMargins padding, int radius) {
  auto* pill = new PillFrame(fill, border, radius);
  auto* layout = new QHBoxLayout(pill);
  layout->setContentsMargins(padding);
  layout->addWidget(content);
  // Maximum stops a row from stretching the box beyond its content.
  pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return pill;
}

QWidget* dashboardLinkRow(const QString& label, std::function<void()> onPressed) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  layout->addWidget(dashboardTextButton(label, std::move(onPressed)));
  return row;
}

}  // namespace zelk
