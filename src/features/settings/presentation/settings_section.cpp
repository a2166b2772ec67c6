/*
 * Builds a collapsible group from a checkable header button and a body widget that holds the rows.
 * The header's checked state is the one record of whether the section is open: clicks, keys and
 * setExpanded() change it, and its toggled signal shows or hides the body. Rows live in the body's
 * layout, so they can be added while the section is closed.
 */
#include "features/settings/presentation/settings_section.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/retire_widget.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kHeaderHeight = 48;
constexpr int kChevronSize = 20;

// The title on the left, a chevron that points the way the section will
// move on the right.
class SectionHeader final : public QAbstractButton {
 public:
  explicit SectionHeader(const QString& title) {
    setText(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::StrongFocus);
    QFont bold = font();
    bold.setPixelSize(15);
    bold.setWeight(QFont::DemiBold);
    setFont(bold);
    // The header paints itself from the palette, so a theme change needs a repaint. With this as
    // the context the connection ends with the header.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { update(); });
  }
  QSize sizeHint() const override { return {200, kHeaderHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    if (underMouse() || hasFocus()) painter.fillRect(rect(), palette.surfaceHigh);
    painter.setPen(palette.textPrimary);
    painter.setFont(font());
    // For a width of 320 the chevron starts at 320 - 16 - 20 = 284, and the text runs from 16 for
    // 260 pixels to 276, which leaves 8 between them.
    const int right = width() - 16 - kChevronSize;
    painter.drawText(QRect(16, 0, right - 24, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.drawPixmap(right, (height() - kChevronSize) / 2,
                       ZelkIcons::pixmap(isChecked() ? ZelkIcons::kChevronUp : ZelkIcons::kChevronDown, kChevronSize,
                                         palette.textSecondary, paintPixelRatio(painter)));
  }
};

}  // namespace

SettingsSection::SettingsSection(const QString& title, bool expanded, QWidget* parent)
    : QWidget(parent), m_header(new SectionHeader(title)), m_body(new QWidget), m_rows(new QVBoxLayout(m_body)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_header->setObjectName(QStringLiteral("settings-section-header"));
  m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_header->setChecked(expanded);
  layout->addWidget(m_header);
  m_rows->setContentsMargins(0, 0, 0, 8);
  m_rows->setSpacing(0);
  layout->addWidget(m_body);
  // Needed for a closed start: setChecked(false) on a fresh button changes nothing and emits no
  // signal, and the connection is made only below.
  m_body->setVisible(expanded);
  connect(m_header, &QAbstractButton::toggled, m_body, &QWidget::setVisible);
}

void SettingsSection::addRow(QWidget* row) { m_rows->addWidget(row); }

void SettingsSection::clearRows() {
  // takeAt() returns null once the layout is empty, which ends the loop. It hands over the item,
  // and deleting that does not delete the widget, so the two are disposed of separately.
  while (QLayoutItem* item = m_rows->takeAt(0)) {
    retireWidget(item->widget());
    delete item;
  }
}

bool SettingsSection::isExpanded() const { return m_header->isChecked(); }

// Setting the state the header already has emits nothing and leaves the body as it is.
void SettingsSection::setExpanded(bool expanded) { m_header->setChecked(expanded); }

}  // namespace zelk
