#include "features/projects/presentation/overview_entry_row.h"

#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/images/cover_image_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "features/poster/presentation/poster_style.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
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

// The picture is decoded on a worker, at the size of its box, through the
// cover cache: a row of camera photographs would otherwise hold the UI
// thread for seconds and take hundreds of megabytes. Until it arrives the
// picture area is an empty tinted box; a picture whose file is not there
// shows the person icon, as an entry without one; one that is there and
// cannot be read shows as unavailable.
class EntryCell final : public QWidget {
 public:
  EntryCell(const QString& name, QString text, std::optional<QString> imagePath, bool placeholder,
            std::function<void()> tap)
      : m_text(std::move(text)), m_placeholder(placeholder), m_tap(std::move(tap)) {
    setObjectName(name);
    if (imagePath && !m_placeholder) {
      m_picture = new CoverImageView(*imagePath, CoverImageView::Look{.radius = kRowRadius - 2}, this);
      m_picture->setObjectName(name + QStringLiteral("-picture"));
      connect(m_picture, &CoverImageView::loaded, this, [this, file = *imagePath] {
        if (m_picture->failedToRead() && m_file == File::unknown) {
          m_file = File::looking;
          // Plain launch: a look at the disk that cannot fail.
          async::launch(lookFor(QPointer<EntryCell>(this), file));
        }
        showIcon();
      });
    }
    showIcon();
    if (m_tap) setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setToolTip(m_placeholder ? QString() : m_text);
    setAccessibleName(m_text);
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  QRectF area() const { return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5); }
  QRectF pictureArea() const {
    const QRectF cell = area();
    return {cell.left(), cell.top(), cell.height() * kImageAspect, cell.height()};
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (m_picture) m_picture->setGeometry(pictureArea().adjusted(4, 4, -4, -4).toAlignedRect());
  }
  void paintEvent(QPaintEvent*) override {
    // Drawn in the poster's own colours: the sheet is dark in either theme.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF area = this->area();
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
    const QRectF picture = pictureArea();
    QPainterPath clip;
    clip.addRoundedRect(picture.adjusted(4, 4, -4, -4), kRowRadius - 2, kRowRadius - 2);
    // The picture view draws over this once its image is there.
    if (!m_picture || !m_picture->showsImage()) {
      painter.fillPath(clip, withAlpha(poster::kAccent, 0.10));
      const QString icon = this->icon();
      const int side = static_cast<int>(std::min(picture.width(), picture.height()) * 0.45);
      if (!icon.isEmpty()) {
        painter.drawPixmap(QPointF(picture.center().x() - side / 2.0, picture.center().y() - side / 2.0),
                           ZelkIcons::pixmap(icon, side, poster::kMuted, paintPixelRatio(painter)));
      }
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
  // Where a picture that failed to read stands: the disk is asked on a
  // worker, never while painting.
  enum class File { unknown, looking, missing, there };

  static QCoro::Task<void> lookFor(QPointer<EntryCell> cell, QString file) {
    auto exists = [file] { return QFileInfo::exists(file); };
    const bool there = co_await async::runOnWorker(std::move(exists));
    if (!cell) co_return;
    cell->m_file = there ? File::there : File::missing;
    cell->showIcon();
  }

  // The icon drawn in the picture area, none while the picture loads or is
  // shown.
  QString icon() const {
    if (m_placeholder) return {};
    if (!m_picture || m_file == File::missing) return QStringLiteral("person");
    if (!m_picture->showsImage() && m_file == File::there) return ZelkIcons::kImageUnavailable;
    return {};
  }
  // Kept in the "pictureIcon" property for those who check what is drawn.
  void showIcon() {
    setProperty("pictureIcon", icon());
    update();
  }

  QString m_text;
  bool m_placeholder;
  File m_file = File::unknown;
  std::function<void()> m_tap;
  CoverImageView* m_picture = nullptr;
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
      cell = new EntryCell(keyPrefix + QLatin1Char('-') + entry.id, entry.name.toUpper(), entry.imagePath, false,
                           [open, id = entry.id] {
                             if (open) open(id);
                           });
    } else {
      cell = new EntryCell(keyPrefix + QStringLiteral("-placeholder-") + QString::number(index + 1),
                           placeholderText(label, index), std::nullopt, true, {});
    }
    row->addWidget(cell, 1);
  }
}

}  // namespace zelk
