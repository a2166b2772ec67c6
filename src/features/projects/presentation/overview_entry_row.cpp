#include "features/projects/presentation/overview_entry_row.h"

#include "core/images/picture_file.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "features/poster/presentation/poster_style.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace zelk {

namespace {

constexpr int kRowRadius = 8;
constexpr double kImageAspect = 0.8;
constexpr int kNameLines = 2;

// Up to `lines` lines of `text` within `width`, the last cut with "…" when
// the text goes on.
QStringList wrapped(const QString& text, const QFont& font, int width, int lines) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QStringList out;
  while (out.size() < lines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    out << text.mid(line.textStart(), line.textLength()).trimmed();
    if (out.size() == lines && line.textStart() + line.textLength() < text.size()) {
      out.last() = QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
    }
  }
  layout.endLayout();
  return out;
}

class EntryCell final : public QWidget {
 public:
  EntryCell(QString text, std::optional<QString> imagePath, bool placeholder, std::function<void()> tap)
      : m_text(std::move(text)), m_placeholder(placeholder), m_tap(std::move(tap)) {
    if (const std::unique_ptr<QFile> picture = imagePath ? openPictureFile(*imagePath) : nullptr) {
      QImageReader reader(picture.get());
      reader.setAutoTransform(true);
      const QImage image = reader.read();
      if (!image.isNull()) m_image = QPixmap::fromImage(image);
    }
    if (m_tap) setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setToolTip(m_placeholder ? QString() : m_text);
    setAccessibleName(m_text);
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }
  bool showsImage() const { return !m_image.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Drawn in the poster's own colours: the sheet is dark in either theme.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QFont font = ZelkTheme::uiFont(14);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    painter.setFont(font);
    if (m_placeholder) {
      painter.setPen(QPen(poster::kBorder, 1, Qt::DashLine));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(area, kRowRadius, kRowRadius);
      painter.setPen(poster::kMuted);
      painter.drawText(area, Qt::AlignCenter, m_text);
      return;
    }
    painter.setPen(QPen(poster::kBorder, 1));
    painter.setBrush(poster::kCellFill);
    painter.drawRoundedRect(area, kRowRadius, kRowRadius);
    const QRectF picture(area.left(), area.top(), area.height() * kImageAspect, area.height());
    QPainterPath clip;
    clip.addRoundedRect(picture.adjusted(4, 4, -4, -4), kRowRadius - 2, kRowRadius - 2);
    if (!m_image.isNull()) {
      painter.save();
      painter.setClipPath(clip);
      const QSizeF scaled = QSizeF(m_image.size()).scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
      painter.drawPixmap(QRectF(picture.center().x() - scaled.width() / 2, picture.center().y() - scaled.height() / 2,
                                scaled.width(), scaled.height()),
                         m_image, QRectF(m_image.rect()));
      painter.restore();
    } else {
      painter.fillPath(clip, withAlpha(poster::kAccent, 0.10));
      const int icon = static_cast<int>(std::min(picture.width(), picture.height()) * 0.45);
      painter.drawPixmap(QPointF(picture.center().x() - icon / 2.0, picture.center().y() - icon / 2.0),
                         ZelkIcons::pixmap(QStringLiteral("person"), icon, poster::kMuted,
                                           paintPixelRatio(painter)));
    }
    const QRectF textArea(picture.right() + 10, area.top() + 8, area.right() - picture.right() - 18,
                          area.height() - 16);
    const QStringList lines = wrapped(m_text, font, static_cast<int>(textArea.width()), kNameLines);
    painter.setPen(poster::kText);
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    double y = textArea.center().y() - lineHeight * lines.size() / 2;
    for (const QString& line : lines) {
      painter.drawText(QRectF(textArea.left(), y, textArea.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       line);
      y += lineHeight;
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tap) m_tap();
    QWidget::mouseReleaseEvent(event);
  }

 private:
  QString m_text;
  bool m_placeholder;
  std::function<void()> m_tap;
  QPixmap m_image;
};

}  // namespace

QString OverviewEntryRow::placeholderText(const QString& label, int index) {
  return label.toUpper() + QLatin1Char(' ') + QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

OverviewEntryRow::OverviewEntryRow(const std::vector<OverviewEntry>& entries, int slots, const QString& label,
                                   const QString& keyPrefix, std::function<void(const QString& id)> open,
                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(keyPrefix);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kGap);
  for (int index = 0; index < slots; ++index) {
    EntryCell* cell;
    if (index < static_cast<int>(entries.size())) {
      const OverviewEntry& entry = entries[static_cast<std::size_t>(index)];
      cell = new EntryCell(entry.name.toUpper(), entry.imagePath, false, [open, id = entry.id] {
        if (open) open(id);
      });
      cell->setObjectName(keyPrefix + QLatin1Char('-') + entry.id);
    } else {
      cell = new EntryCell(placeholderText(label, index), std::nullopt, true, {});
      cell->setObjectName(keyPrefix + QStringLiteral("-placeholder-") + QString::number(index + 1));
    }
    row->addWidget(cell, 1);
  }
}

}  // namespace zelk
