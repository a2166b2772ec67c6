/*
 * Supplies the labels, buttons and backdrop of the sign-in pages. A label's colour is baked into
 * its style sheet, so authLabel() also stores the colour role, size and weight as dynamic
 * properties; after a theme change refreshAuthLabels() rebuilds the sheet from them.
 */
#include "features/auth/presentation/auth_page_style.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_text_colours.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace zelk {

namespace {

const char* const kColorProperty = "zelkAuthColor";
const char* const kSizeProperty = "zelkAuthSize";
const char* const kWeightProperty = "zelkAuthWeight";

QColor colorOf(AuthTextColor color) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  switch (color) {
    case AuthTextColor::primary:
      return palette.textPrimary;
    case AuthTextColor::secondary:
      return palette.textSecondary;
    case AuthTextColor::muted:
      return palette.textMuted;
    case AuthTextColor::danger:
      return dangerText(palette);
  }
  // Reached only by a number outside the enum, which the cast from a property in applyLabelStyle()
  // could yield.
  return palette.textPrimary;
}

// Needs all three properties set beforehand; a missing one would read as 0. The colour is written
// as #AARRGGBB, so its alpha survives.
void applyLabelStyle(QLabel* label) {
  const auto color = static_cast<AuthTextColor>(label->property(kColorProperty).toInt());
  const QString sheet = QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3; background: transparent; }");
  label->setStyleSheet(sheet
                           .arg(label->property(kSizeProperty).toInt())
                           .arg(label->property(kWeightProperty).toInt())
                           .arg(colorOf(color).name(QColor::HexArgb)));
}

}  // namespace

QLabel* authLabel(const QString& text, int pixelSize, int weight, AuthTextColor color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty(kColorProperty, static_cast<int>(color));
  label->setProperty(kSizeProperty, pixelSize);
  label->setProperty(kWeightProperty, weight);
  label->setWordWrap(true);
  applyLabelStyle(label);
  return label;
}

void refreshAuthLabels(QWidget* root) {
  for (QLabel* label : root->findChildren<QLabel*>()) {
    // The search also finds labels that authLabel() did not make; they lack the property and keep
    // their own style.
    if (label->property(kColorProperty).isValid()) applyLabelStyle(label);
  }
}

QPushButton* authOutlinedButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QPushButton* authTextButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCursor(Qt::PointingHandCursor);
  setButtonVariant(button, QStringLiteral("text"));
  return button;
}

void paintAuthBackdrop(QPainter& painter, const QRect& rect, const ZelkPalette& palette, bool wideDark) {
  painter.fillRect(rect, palette.background);
  // Loaded once, on the first paint, as a QPixmap needs the running GUI application. If it is
  // missing, the plain page colour stays.
  static const QPixmap image(QStringLiteral(":/assets/backgrounds/auth_background.png"));
  if (image.isNull()) return;
  // Cover the page, anchored at the left centre.
  const QSize scaled = image.size().scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
  // What does not fit runs off the right edge: a 1600 × 900 image on an 800 × 900 page keeps its
  // size and shows its left half.
  const QRect target(rect.left(), rect.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
  painter.drawPixmap(target, image);
  QLinearGradient veil(rect.topLeft(), rect.topRight());
  QColor page = palette.background;
  // The veil thickens to the right until the page colour hides the image completely. With
  // `wideDark` it starts at 0.35 and reaches 0.92 at 55 percent of the width; otherwise it starts
  // at 0.8 and gets there at 30 percent.
  veil.setColorAt(0.0, withAlpha(page, wideDark ? 0.35 : 0.8));
  veil.setColorAt(wideDark ? 0.55 : 0.3, withAlpha(page, 0.92));
  veil.setColorAt(1.0, page);
  painter.fillRect(rect, veil);
}

}  // namespace zelk
