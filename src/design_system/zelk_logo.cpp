#include "design_system/zelk_logo.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace zelk {

namespace {

// The mark scaled once per device pixel ratio (the scaling is smooth and
// costs more than the rest of a paint); a missing image leaves the box empty.
QImage markImage(qreal devicePixelRatio) {
  static const QImage source(ZelkLogo::kImagePath);
  static QHash<qreal, QImage> scaledByRatio;
  if (source.isNull()) return {};
  const auto found = scaledByRatio.constFind(devicePixelRatio);
  if (found != scaledByRatio.constEnd()) return *found;
  const int pixels = static_cast<int>(std::ceil(ZelkLogo::kMarkSize * devicePixelRatio));
  QImage scaled = source.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(devicePixelRatio);
  scaledByRatio.insert(devicePixelRatio, scaled);
  return scaled;
}

}  // namespace

ZelkLogo::ZelkLogo(bool markOnly, std::optional<QColor> textColor, QWidget* parent)
    : QWidget(parent), m_markOnly(markOnly), m_textColor(std::move(textColor)) {
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setAccessibleName(QStringLiteral("Zelk Talvenor Studio"));
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

QColor ZelkLogo::effectiveTextColor() const {
  return m_textColor.value_or(ZelkThemeContext::palette().textPrimary);
}

QFont ZelkLogo::wordmarkFont() const {
  QFont result = font();
  result.setPixelSize(13);
  result.setBold(true);
  result.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
  return result;
}

QSize ZelkLogo::sizeHint() const {
  if (m_markOnly) return {kMarkSize, kMarkSize};
  const QFontMetricsF metrics(wordmarkFont());
  return {kMarkSize + kGap + static_cast<int>(std::ceil(metrics.horizontalAdvance(kWordmark))), kMarkSize};
}

QSize ZelkLogo::minimumSizeHint() const {
  if (m_markOnly) return {kMarkSize, kMarkSize};
  const QFontMetricsF metrics(wordmarkFont());
  return {kMarkSize + kGap + static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))), kMarkSize};
}

void ZelkLogo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const int top = (height() - kMarkSize) / 2;
  const QImage mark = markImage(paintPixelRatio(painter));
  if (!mark.isNull()) {
    const QSizeF logical = mark.deviceIndependentSize();
    painter.drawImage(QPointF((kMarkSize - logical.width()) / 2, top + (kMarkSize - logical.height()) / 2), mark);
  }
  if (m_markOnly) return;
  const QFont font = wordmarkFont();
  painter.setFont(font);
  painter.setPen(effectiveTextColor());
  const int x = kMarkSize + kGap;
  const QString text = QFontMetricsF(font).elidedText(kWordmark, Qt::ElideRight, std::max(0, width() - x));
  painter.drawText(QRectF(x, top, width() - x, kMarkSize), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text);
}

}  // namespace zelk
