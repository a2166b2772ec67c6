/*
 * Walks through a fixed list of steps with a row of chips, a heading and two buttons. The step
 * index is the shared state: the Next handler raises it and calls showStep, which rewrites the
 * texts and repaints the chips. A chip keeps a callback instead of a copy of the step, so it works
 * out its own look at the moment it paints.
 */
#include "features/marketplace/presentation/create_product_wizard_screen.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

namespace zelk {

namespace {

constexpr std::array<const char*, 4> kProductSteps{"Details", "Pricing", "Files", "Review"};

// A fully rounded chip: done, current or later.
class StepChip final : public QWidget {
 public:
  // The callback gives the chip's position relative to the current step. paintEvent calls it
  // without a check, and calling an empty std::function throws, so it must be set.
  StepChip(const QString& label, std::function<int()> relation) : m_relation(std::move(relation)) {
    setObjectName(QStringLiteral("product-step-") + label);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 6, 14, 6);
    m_label = new QLabel(label, this);
    layout->addWidget(m_label);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    const int relation = m_relation();  // <0 done, 0 current, >0 later
    const QColor fill = relation < 0 ? withAlpha(palette.accent, 0.2) : relation == 0 ? palette.accent : palette.surface;
    const QColor ink = relation > 0 ? palette.textSecondary
                       : relation == 0 ? onAccentForeground(palette.accent)
                                       : palette.textPrimary;
    // Setting a style sheet while painting can cause another repaint, so it is done only when the
    // ink differs from the one remembered in the property. Without the comparison the chip could
    // keep repainting itself.
    if (m_label->property("ink").value<QColor>() != ink) {
      m_label->setProperty("ink", ink);
      m_label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(relation > 0 ? QPen(palette.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // The half-pixel inset keeps the 1 px border inside the widget. A chip 30 px high gives a box
    // of 29 and a radius of 14.5, which makes the ends full half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  }

 private:
  std::function<int()> m_relation;
  QLabel* m_label;
};

}  // namespace

CreateProductWizardScreen::CreateProductWizardScreen(std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), m_cancel(std::move(cancel)) {
  setObjectName(QStringLiteral("CreateProductWizardScreen"));
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column, 16, 16);
  m_chips = new QWidget;
  auto* wrap = new WrapLayout(8, 8, m_chips);
  wrap->setContentsMargins(0, 0, 0, 0);
  for (int index = 0; index < int(kProductSteps.size()); ++index) {
    // With m_step at 1 the chips get -1, 0, 1 and 2: Details is done, Pricing is current, Files
    // and Review come later.
    wrap->addWidget(
        new StepChip(QString::fromUtf8(kProductSteps[std::size_t(index)]), [this, index] { return index - m_step; }));
  }
  column->addWidget(m_chips);
  m_heading = sizedLabel(QString(), 18, 600);
  m_heading->setObjectName(QStringLiteral("product-step-heading"));
  column->addWidget(m_heading);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  auto* cancelButton = new QPushButton(QStringLiteral("Cancel"));
  cancelButton->setObjectName(QStringLiteral("product-cancel"));
  m_next = new QPushButton;
  m_next->setObjectName(QStringLiteral("product-next"));
  setButtonVariant(m_next, QStringLiteral("filled"));
  buttons->addWidget(cancelButton, 1);
  buttons->addWidget(m_next, 1);
  column->addLayout(buttons);
  connect(cancelButton, &QPushButton::clicked, this, [this] {
    // The callback is empty by default, and calling it then would throw.
    if (m_cancel) m_cancel();
  });
  connect(m_next, &QPushButton::clicked, this, [this] {
    // Stops at index 3 of the four steps, so showStep stays within kProductSteps.
    if (m_step >= int(kProductSteps.size()) - 1) return;
    ++m_step;
    showStep();
  });
  modulePage(QStringLiteral("Create Product"), body, nullptr, this);
  // Has to come after the chips, heading and Next button exist, because showStep uses all three.
  showStep();
}

void CreateProductWizardScreen::showStep() {
  m_heading->setText(
      QStringLiteral("Step %1: %2").arg(m_step + 1).arg(QString::fromUtf8(kProductSteps[std::size_t(m_step)])));
  m_next->setText(m_step == int(kProductSteps.size()) - 1 ? QStringLiteral("Finish") : QStringLiteral("Next"));
  for (QWidget* chip : m_chips->findChildren<QWidget*>()) chip->update();
}

}  // namespace zelk
