/*
 * Builds a row of counters from the overview data and paints each one by hand. The outer widget
 * formats the values once and hands label and text to its cells, which share the width equally and
 * keep no link to the data, so new counts need a new widget. A cell places its label first and
 * sizes the number to the space that remains.
 */
#include "features/projects/presentation/overview_progress.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "features/poster/presentation/poster_style.h"
#include "features/projects/domain/count_format.h"

#include <QHBoxLayout>
#include <QPainter>

namespace zelk {

namespace {

constexpr int kBarRadius = 8;
constexpr int kNumberSize = 54;

// One counter: its label above the number, the number scaled down when the
// cell is too narrow for it.
class ProgressCell final : public QWidget {
 public:
  // The object name is derived from the label: "Words" gives "overview-progress-words".
  ProgressCell(const QString& label, const QString& number) : m_label(label.toUpper()), m_number(number) {
    setObjectName(QStringLiteral("overview-progress-") + label.toLower());
    setAccessibleName(m_number);
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Drawn in the poster's own colours: the sheet is dark in either theme.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel of inset centres the one-pixel border on the pixel grid and keeps it inside the
    // widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(poster::kBorder, 1));
    painter.setBrush(poster::kCellFill);
    painter.drawRoundedRect(area, kBarRadius, kBarRadius);
    QFont labelFont = ZelkTheme::uiFont(12);
    labelFont.setWeight(QFont::Bold);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    painter.setFont(labelFont);
    painter.setPen(poster::kMuted);
    const QRectF inner = area.adjusted(14, 10, -14, -10);
    const double labelHeight = QFontMetricsF(labelFont).lineSpacing();
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), labelHeight), Qt::AlignLeft, m_label);
    const QRectF numberArea(inner.left(), inner.top() + labelHeight, inner.width(), inner.height() - labelHeight);
    QFont numberFont = ZelkTheme::uiFont(kNumberSize);
    numberFont.setWeight(QFont::Light);
    const double natural = QFontMetricsF(numberFont).horizontalAdvance(m_number);
    // The smallest ratio wins and 1.0 caps it, so a number shrinks but never grows. A number 200
    // wide in an area 100 wide, with height to spare, gives 0.5 and so 27 pixels, unless the
    // minimum text size is larger. The inner max avoids dividing by zero when the text has no
    // width.
    const double fit = std::min({1.0, numberArea.width() / std::max(1.0, natural),
                                 numberArea.height() / QFontMetricsF(numberFont).height()});
    numberFont.setPixelSize(std::max(static_cast<int>(poster::kMinTextSize), static_cast<int>(kNumberSize * fit)));
    painter.setFont(numberFont);
    painter.setPen(poster::kText);
    painter.drawText(numberArea, Qt::AlignLeft | Qt::AlignVCenter, m_number);
  }

 private:
  QString m_label;
  QString m_number;
};

}  // namespace

OverviewProgress::OverviewProgress(const ProjectOverviewData& data, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("overview-progress"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kGap);
  const std::pair<const char*, std::int64_t> counts[] = {
      {"Chapters", data.chapters}, {"Scenes", data.scenes}, {"Words", data.words}, {"Assets", data.assets}};
  for (const auto& [label, value] : counts) {
    row->addWidget(new ProgressCell(QString::fromLatin1(label), formatThousands(value)), 1);
  }
}

}  // namespace zelk
