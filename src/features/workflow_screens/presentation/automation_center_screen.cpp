/*
 * Builds a scrollable page in one pass: a title, then a row per rule or a line saying there are
 * none, then a bordered box of name and value pairs. The constructor reads both vectors and keeps
 * neither, so showing changed rules or metrics takes a new screen.
 */
#include "features/workflow_screens/presentation/automation_center_screen.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/wrap_layout.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A box with a thin divider-coloured border and rounded corners.
class MetricsPanel final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is looked up at each paint, so a repaint after a theme change picks up the new
    // divider colour.
    painter.setPen(QPen(ZelkThemeContext::palette().divider, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the stroke inside the
    // widget: at width 100 the edges run from 0.5 to 99.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

}  // namespace

AutomationCenterScreen::AutomationCenterScreen(std::vector<AutomationRule> rules,
                                               std::vector<std::pair<QString, QVariant>> metrics, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("AutomationCenterScreen"));
  QVBoxLayout* column = nullptr;
  // The inner layout comes back through the pointer argument, so this has to run before anything
  // is added to column.
  QScrollArea* body = scrollingColumn(&column);
  body->setObjectName(QStringLiteral("automation-center"));
  column->addWidget(styledLabel(QStringLiteral("Automation Center"), ZelkTextRole::titleLarge));
  if (rules.empty()) {
    column->addWidget(styledLabel(QStringLiteral("No automation rules yet."), ZelkTextRole::bodyMedium));
  }
  for (const AutomationRule& rule : rules) {
    // A disabled rule named "Backup" reads "runs Backup · off"; an enabled one has no suffix.
    QWidget* row = listRow(QStringLiteral("workflow_auto_awesome"),
                           [](const ZelkPalette& palette) { return palette.accentBright; }, rule.id,
                           QStringLiteral("runs ") + rule.name + (rule.enabled ? QString() : QStringLiteral(" · off")));
    row->setObjectName(QStringLiteral("rule-") + rule.id);
    column->addWidget(row);
  }
  auto* panel = new MetricsPanel;
  panel->setObjectName(QStringLiteral("metrics-panel"));
  auto* wrap = new WrapLayout(16, 12, panel);
  wrap->setContentsMargins(12, 12, 12, 12);
  for (const auto& [name, value] : metrics) {
    auto* metric = new QWidget;
    auto* pair = new QVBoxLayout(metric);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(2);
    pair->addWidget(styledLabel(name, ZelkTextRole::labelSmall));
    pair->addWidget(styledLabel(value.toString(), ZelkTextRole::titleMedium));
    wrap->addWidget(metric);
  }
  column->addWidget(panel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(body);
}

}  // namespace zelk
