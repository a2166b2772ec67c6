/*
 * Shows a colour as a chip beside two editable texts, one for its label and one for its code. The
 * chip holds no colour of its own: it asks the swatch at each paint, and the swatch parses the
 * code text it was last given. New values come in through setValues, which passes them to both
 * texts and repaints the chip when the code differs.
 */
#include "features/poster/presentation/poster_swatch.h"

#include "design_system/zelk_icons.h"
#include "features/poster/presentation/poster_style.h"
#include "features/poster/presentation/poster_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>

namespace zelk {

namespace {

// Width per unit of height: a swatch 20 high gets a chip 32 wide.
constexpr double kChipAspect = 1.6;

class Chip final : public QWidget {
 public:
  Chip(const PosterSwatch* swatch, QWidget* parent) : QWidget(parent), m_swatch(swatch) {
    setObjectName(QStringLiteral("poster-swatch-chip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Inset by half a unit so that the 1-unit pen stays inside the widget instead of being cut at
    // its edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const std::optional<QColor> colour = m_swatch->colour();
    painter.setPen(QPen(poster::kBorder, 1));
    painter.setBrush(colour ? QBrush(*colour) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, 2, 2);
    if (!colour) {
      const int size = static_cast<int>(std::min(box.width(), box.height()) * 0.6);
      // Asked for at twice the drawn size and scaled down into place, which leaves detail for
      // dense screens.
      const QPixmap icon = ZelkIcons::pixmap(QStringLiteral("poster_palette"), size * 2, poster::kHint);
      painter.drawPixmap(QRectF(box.center().x() - size / 2.0, box.center().y() - size / 2.0, size, size), icon,
                         QRectF(icon.rect()));
    }
  }

 private:
  const PosterSwatch* m_swatch;
};

}  // namespace

std::optional<QColor> PosterSwatch::parseHex(const QString& text) {
  QString digits = text.trimmed();
  const qsizetype hash = digits.indexOf(QLatin1Char('#'));
  // Only one mark is removed: "12#3456" parses as 123456, while "##123456" keeps a mark and gives
  // no colour.
  if (hash >= 0) digits.remove(hash, 1);
  static const QRegularExpression sixHex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
  if (!sixHex.match(digits).hasMatch()) return std::nullopt;
  return QColor(QLatin1Char('#') + digits);
}

// The code text is copied into m_colourText first, because the parameter itself is moved into the
// editable text further down.
PosterSwatch::PosterSwatch(QString label, QString colourText, std::function<void(const QString&)> commitLabel,
                           std::function<void(const QString&)> commitColour, QWidget* parent)
    : QWidget(parent), m_colourText(colourText) {
  setObjectName(QStringLiteral("poster-swatch"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  m_chip = new Chip(this, this);
  row->addWidget(m_chip);
  row->addSpacing(10);
  m_label = new PosterText(std::move(label), QStringLiteral("Colour"),
                           PosterText::Look{.style = poster::bodyStyle().withSize(12.5)}, std::move(commitLabel), this);
  // With the size hint ignored, the stretch factors 5 and 4 share out the width, not the hints of
  // the two texts.
  m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  row->addWidget(m_label, 5);
  m_colour = new PosterText(std::move(colourText), QStringLiteral("#RRGGBB"),
                            PosterText::Look{.style = poster::smallStyle().withSize(12).withColor(poster::kText)},
                            std::move(commitColour), this);
  m_colour->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  // A colour code is read whole: the label gives up its width first.
  m_colour->setMinimumWidth(
      QFontMetrics(poster::smallStyle().withSize(12).font()).horizontalAdvance(QStringLiteral("#DDDDDD")) + 6);
  row->addWidget(m_colour, 4);
  // A first width from the height known so far; resizeEvent sets it again once the layout gives
  // the real one.
  m_chip->setFixedWidth(static_cast<int>(std::lround(std::max(1, height()) * kChipAspect)));
}

void PosterSwatch::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The chip keeps its aspect at any height.
  m_chip->setFixedWidth(static_cast<int>(std::lround(std::max(1, height()) * kChipAspect)));
}

void PosterSwatch::setValues(const QString& label, const QString& colourText, bool labelHeld, bool colourHeld) {
  m_label->setValue(label, labelHeld);
  m_colour->setValue(colourText, colourHeld);
  // The chip follows the values handed in here, not the typing, so a half-typed code does not make
  // it flicker to the icon.
  if (colourText != m_colourText) {
    m_colourText = colourText;
    m_chip->update();
  }
}

}  // namespace zelk
