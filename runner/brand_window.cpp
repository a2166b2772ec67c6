/*
 * Draws the start-up window with a painter alone, without child widgets. The logo is read once in
 * the constructor, and each paint works out the layout again from the current width and lays text,
 * rule and image over a filled background. The static show() makes the window, places it and hands
 * it to the caller.
 */
#include "brand_window.h"

#include "window_decisions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

namespace zelk {

namespace {

const char* const kTitle = "Zelk Talvenor Studio - Opening local workspace";
const char* const kProgramIcon = ":/zelk_talvenor/program_icon.png";

void drawCenteredText(QPainter& painter, const QString& text, const QRect& band, QRgb colour, int points,
                      int weight) {
  QFont font(QStringLiteral("Segoe UI"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(points);
  font.setWeight(static_cast<QFont::Weight>(weight));
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(colour));
  painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, text);
}

}  // namespace

BrandWindowLayout BrandWindowLayout::forClientWidth(int width) {
  BrandWindowLayout layout;
  layout.logo = QRect((width - BrandWindow::kLogoSize) / 2, 34, BrandWindow::kLogoSize, BrandWindow::kLogoSize);
  // A QRect made from two points includes both corners, hence the -1: at width 520 the title
  // covers x 20 to 499 and y 150 to 189, so the subtitle can start at 190 without overlap.
  const auto band = [width](int top, int bottom) { return QRect(QPoint(20, top), QPoint(width - 20 - 1, bottom - 1)); };
  layout.title = band(150, 190);
  layout.subtitle = band(190, 220);
  layout.accentRule = QLine(width / 2 - 36, 236, width / 2 + 36, 236);
  layout.status = band(246, 282);
  return layout;
}

BrandWindow::BrandWindow(const QString& logoPath, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("brandWindow"));
  setWindowTitle(QString::fromUtf8(kTitle));
  setFixedSize(kWidth, kHeight);
  // Qt no longer clears the background, so paintEvent has to cover the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QImageReader reader(logoPath);
  m_logo = reader.read();
}

BrandWindow* BrandWindow::show(const QString& logoPath) {
  // Without a parent nothing else deletes the window; that falls to the caller.
  auto* window = new BrandWindow(logoPath);
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  // A pointer outside every screen gives null; with no primary screen either, the window is shown
  // unmoved.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect work = screen->availableGeometry();
    const WindowRect at = centredInWorkArea({work.x(), work.y(), work.width(), work.height()}, kWidth, kHeight);
    window->move(at.x, at.y);
  }
  // Qualified because the static show() hides the one inherited from QWidget.
  window->QWidget::show();
  return window;
}

void BrandWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(kBackground));
  const BrandWindowLayout layout = BrandWindowLayout::forClientWidth(width());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!m_logo.isNull()) {
    // The image is stretched to the 104 by 104 square, whatever its own proportions.
    painter.drawImage(layout.logo, m_logo);
  } else {
    QIcon(QString::fromLatin1(kProgramIcon)).paint(&painter, layout.logo);
  }
  painter.setRenderHint(QPainter::TextAntialiasing);
  drawCenteredText(painter, QStringLiteral("ZELK TALVENOR STUDIO"), layout.title, kTitleColour, 22, 600);
  drawCenteredText(painter, QStringLiteral("LOCAL-FIRST CREATIVE WORKSPACE"), layout.subtitle, kSubtitleColour, 10,
                   500);
  painter.setPen(QPen(QColor::fromRgba(kAccentColour), 2, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(layout.accentRule);
  drawCenteredText(painter, QStringLiteral("Opening local workspace"), layout.status, kStatusColour, 10, 400);
}

}  // namespace zelk
