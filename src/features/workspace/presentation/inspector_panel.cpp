/*
 * Stacks a fixed-height header, a divider line and the InspectorResolver in one column, and paints
 * the panel's own background. The constructor builds all of this once and hands the providers to
 * the resolver; the panel itself keeps no state besides that pointer. Colours are read from the
 * theme at paint time, so a theme change needs no more than a repaint here.
 */
#include "features/workspace/presentation/inspector_panel.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_theme_context.h"
#include "features/inspector/presentation/inspector_resolver.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

InspectorPanel::InspectorPanel(ProviderContainer& providers, QWidget* parent)
    : QFrame(parent), m_resolver(new InspectorResolver(providers)) {
  setObjectName(QStringLiteral("inspector-panel"));
  // The layout's focus commands land here.
  setFocusPolicy(Qt::StrongFocus);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  auto* layout = new QVBoxLayout(this);
  // The left margin of 1 keeps the children off the pixel column where paintEvent() draws the
  // border; at 0 they would lie over it.
  layout->setContentsMargins(1, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("inspector-header"));
  header->setFixedHeight(44);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(16, 0, 16, 0);
  ThemedLabel* caption = inspectorText(QStringLiteral("INSPECTOR"), 11, mutedText, 600);
  caption->setObjectName(QStringLiteral("inspector-panel-heading"));
  QFont font = caption->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
  caption->setFont(font);
  headerLayout->addWidget(caption);
  headerLayout->addStretch(1);
  headerLayout->addWidget(new ZelkIconView(QStringLiteral("inspector_keyboard_control"), 17, mutedText));
  layout->addWidget(header);
  layout->addWidget(inspectorLine(this));
  // The resolver alone has a stretch factor, so it takes the height that the header and divider
  // leave.
  layout->addWidget(m_resolver, 1);
}

void InspectorPanel::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.fillRect(rect(), palette.panel);
  painter.fillRect(QRect(0, 0, 1, height()), palette.border);
}

}  // namespace zelk
