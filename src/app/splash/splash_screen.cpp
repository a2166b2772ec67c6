#include "app/splash/splash_screen.h"

#include "app/splash/splash_timer_source.h"
#include "design_system/zelk_icons.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

const QColor kPageBackground(0x05, 0x05, 0x0D);
const QColor kGlow(0x8A, 0x3F, 0xFC);
const QColor kOrbit(0x82, 0x57, 0xFF);
const QColor kTitleColor(0xF4, 0xEE, 0xFF);
const QColor kTaglineColor(0xD7, 0xB8, 0xFF);
const QColor kStatusColor(0xAA, 0xA2, 0xBC);
const QString kTitle = QStringLiteral("ZELK TALVENOR STUDIO");
const QString kTagline = QStringLiteral("LIVING DATABASE FOR WORLDBUILDING");
const QString kStatus = QStringLiteral("Opening your local workspace");
constexpr double kCopyMargin = 20;
constexpr double kGlowSigma = 42;

// How much of a disc of radius `radius`, blurred with a Gaussian of
// `sigma`, covers a point at `distance` from its centre (0 to 1).
double blurredDisc(double radius, double sigma, double distance) {
  constexpr int kSteps = 96;
  const double step = radius / kSteps;
  const double s2 = sigma * sigma;
  double sum = 0;
  for (int i = 0; i <= kSteps; ++i) {
    const double rho = i * step;
    const double weight = (i == 0 || i == kSteps) ? 1 : (i % 2 == 1 ? 4 : 2);
    const double x = distance * rho / s2;
    sum += weight * rho / s2 * std::exp(-(rho * rho + distance * distance) / (2 * s2)) * std::cyl_bessel_i(0.0, x);
  }
  return std::clamp(sum * step / 3, 0.0, 1.0);
}

QImage scaledLogo(int pixels) {
  static const QImage source(SplashScreen::kLogoPath);
  static QImage cached;
  if (source.isNull() || pixels <= 0) return {};
  if (cached.width() != pixels) {
    cached = source.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return cached;
}

}  // namespace

struct SplashScreen::CopyFonts {
  QFont title;
  QFont tagline;
  QFont status;
};

SplashScreen::SplashScreen(std::function<void()> onFinished, int durationMs, SplashTimerSource* timers,
                           QWidget* parent)
    : QWidget(parent), m_onFinished(std::move(onFinished)), m_durationMs(durationMs), m_logoAccessible(new QWidget(this)) {
  setObjectName(QStringLiteral("SplashScreen"));
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  m_logoAccessible->setObjectName(QStringLiteral("splashLogo"));
  m_logoAccessible->setAccessibleName(QStringLiteral("Zelk Talvenor Studio logo"));
  m_logoAccessible->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  SplashTimerSource& source = timers != nullptr ? *timers : SplashTimerSource::system();
  m_timer = source.startOneShot(durationMs, [this] { elapsed(); });
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::elapsed() {
  if (m_finished) return;
  m_finished = true;
  // The action may leave the splash and destroy this screen; nothing here
  // is touched after it.
  const std::function<void()> action = m_onFinished;
  if (action) action();
}

SplashScreen::CopyFonts SplashScreen::copyFonts() const {
  const bool compact = isCompact();
  CopyFonts fonts{font(), font(), font()};
  fonts.title.setPixelSize(compact ? 18 : 22);
  fonts.title.setWeight(QFont::Bold);
  fonts.title.setLetterSpacing(QFont::AbsoluteSpacing, compact ? 2.4 : 3.2);
  fonts.tagline.setPixelSize(11);
  fonts.tagline.setWeight(QFont::Medium);
  fonts.tagline.setLetterSpacing(QFont::AbsoluteSpacing, compact ? 1.35 : 2);
  fonts.status.setPixelSize(11);
  fonts.status.setWeight(QFont::Normal);
  fonts.status.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  return fonts;
}

namespace {

double wrappedHeight(const QFont& font, const QString& text, double width) {
  const QFontMetricsF metrics(font);
  return metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::AlignHCenter | Qt::TextWordWrap, text)
      .height();
}

double taglineScale(const QFont& font, double width) {
  const double natural = QFontMetricsF(font).horizontalAdvance(kTagline);
  return natural <= width || natural <= 0 ? 1.0 : std::max(0.0, width / natural);
}

}  // namespace

double SplashScreen::copyHeight(double width) const {
  const CopyFonts fonts = copyFonts();
  const double textWidth = std::max(0.0, width - 2 * kCopyMargin);
  return wrappedHeight(fonts.title, kTitle, textWidth) + 8 +
         QFontMetricsF(fonts.tagline).height() * taglineScale(fonts.tagline, textWidth) + 13 +
         wrappedHeight(fonts.status, kStatus, textWidth);
}

QRectF SplashScreen::copyRect() const {
  const double w = width();
  const double gap = isCompact() ? 18 : 28;
  const double h = copyHeight(w);
  return QRectF(0, height() - gap - h, w, h);
}

QRectF SplashScreen::stageRect() const {
  const double w = width();
  const double h = height();
  const bool compact = isCompact();
  const double stageWidth = std::min(w * (compact ? 0.98 : 0.88), 820.0);
  const double stageHeight = std::min(h * (compact ? 0.68 : 0.72), 560.0);
  // Centred in the height left above the copy.
  const double area = std::max(0.0, copyRect().top());
  return QRectF((w - stageWidth) / 2, (area - stageHeight) / 2, stageWidth, stageHeight);
}

QRectF SplashScreen::logoRect() const {
  const QRectF stage = stageRect();
  const double size = isCompact() ? std::min(stage.width() * 0.39, stage.height() * 0.45)
                                  : std::min(stage.width() * 0.34, stage.height() * 0.48);
  return QRectF(stage.center().x() - size / 2, stage.center().y() - size / 2, size, size);
}

void SplashScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_logoAccessible->setGeometry(logoRect().toAlignedRect());
}

void SplashScreen::paintOrbits(QPainter& painter, const QRectF& stage) const {
  const QPointF centre = stage.center();
  const double radius = 0.3 * std::min(stage.width(), stage.height());
  if (radius > 0) {
    // The blurred glow as a radial gradient of the exact blur profile.
    const double outer = radius + 3 * kGlowSigma;
    QRadialGradient glow(centre, outer);
    constexpr int kStops = 24;
    for (int i = 0; i <= kStops; ++i) {
      const double t = double(i) / kStops;
      QColor color = kGlow;
      color.setAlphaF(static_cast<float>(0.16 * blurredDisc(radius, kGlowSigma, t * outer)));
      glow.setColorAt(t, color);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, outer, outer);
  }
  QColor orbit = kOrbit;
  orbit.setAlphaF(0.24f);
  painter.setPen(QPen(orbit, 0.8));
  painter.setBrush(Qt::NoBrush);
  for (double scale : {0.62, 0.82, 1.0}) {
    painter.drawEllipse(centre, stage.width() * scale / 2, stage.height() * 0.68 * scale / 2);
  }
}

void SplashScreen::paintCopy(QPainter& painter, const QRectF& area) const {
  const CopyFonts fonts = copyFonts();
  const double textWidth = std::max(0.0, area.width() - 2 * kCopyMargin);
  const double left = area.left() + kCopyMargin;
  double y = area.top();

  painter.setFont(fonts.title);
  painter.setPen(kTitleColor);
  const double titleHeight = wrappedHeight(fonts.title, kTitle, textWidth);
  painter.drawText(QRectF(left, y, textWidth, titleHeight), Qt::AlignHCenter | Qt::TextWordWrap, kTitle);
  y += titleHeight + 8;

  // The tagline keeps to one line and shrinks when the width is too small.
  const double scale = taglineScale(fonts.tagline, textWidth);
  const QFontMetricsF tagMetrics(fonts.tagline);
  painter.save();
  painter.translate(area.center().x(), y);
  painter.scale(scale, scale);
  painter.setFont(fonts.tagline);
  painter.setPen(kTaglineColor);
  const double natural = tagMetrics.horizontalAdvance(kTagline);
  painter.drawText(QRectF(-natural / 2, 0, natural, tagMetrics.height()), Qt::AlignCenter | Qt::TextSingleLine,
                   kTagline);
  painter.restore();
  y += tagMetrics.height() * scale + 13;

  painter.setFont(fonts.status);
  painter.setPen(kStatusColor);
  const double statusHeight = wrappedHeight(fonts.status, kStatus, textWidth);
  painter.drawText(QRectF(left, y, textWidth, statusHeight), Qt::AlignHCenter | Qt::TextWordWrap, kStatus);
}

void SplashScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kPageBackground);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const QRectF stage = stageRect();
  paintOrbits(painter, stage);
  const QRectF logo = logoRect();
  const qreal ratio = paintPixelRatio(painter);
  const QImage image = scaledLogo(static_cast<int>(std::round(logo.width() * ratio)));
  if (!image.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(logo, image);
  }
  paintCopy(painter, copyRect());
}

}  // namespace zelk
