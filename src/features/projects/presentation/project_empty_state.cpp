/*
 * Lays out a centred column of icon box, heading, text line and button, and hands the caller's
 * callback to the button. The widgets are built once in the constructor and belong to the widget
 * tree, so the class keeps no state of its own. IconBox draws its frame itself and takes its
 * colours from the current theme.
 */
#include "features/projects/presentation/project_empty_state.h"

#include "design_system/zelk_button.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/themed_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kBoxSize = 72;
constexpr int kBoxRadius = 20;
constexpr int kEmptyStateIconSize = 32;

// The rounded box behind the folder icon.
class IconBox final : public QWidget {
 public:
  IconBox() {
    setFixedSize(kBoxSize, kBoxSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZelkIconView(QStringLiteral("folder_open"), kEmptyStateIconSize,
                                       [](const ZelkPalette& palette) { return palette.accent; }),
                      0, Qt::AlignCenter);
    // paintEvent() reads the palette each time, so a repaint is all the box needs on a theme
    // change. qOverload picks the update() without arguments.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(withAlpha(palette.accent, 0.12));
    // The inset of half a pixel puts the 1 wide outline on pixel centres, from 0.5 to 71.5, so it
    // is sharp and not cut off at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);
  }
};

}  // namespace

ProjectEmptyState::ProjectEmptyState(std::function<void()> createProject, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("project-empty-state"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // This stretch and the equal one at the end share the spare height and keep the column in the
  // middle.
  outer->addStretch(1);
  // Has no parent until outer->addWidget() puts it under this widget, which then deletes it.
  auto* column = new QWidget;
  column->setMaximumWidth(kMaxWidth);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  // With no spacing of its own, the layout shows just the gaps of 18, 8 and 22 added between the
  // items.
  layout->setSpacing(0);
  layout->addWidget(new IconBox, 0, Qt::AlignHCenter);
  layout->addSpacing(18);
  auto* heading = new ThemedLabel(QStringLiteral("No projects yet"), 22, 600, primaryText);
  heading->setAlignment(Qt::AlignCenter);
  layout->addWidget(heading);
  layout->addSpacing(8);
  auto* line = new ThemedLabel(
      QStringLiteral("Create your first universe to begin building characters, assets and stories."), 14, 400,
      secondaryText);
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  layout->addWidget(line);
  layout->addSpacing(22);
  // The callback is moved on here, so createProject must not be used further down.
  auto* create = new ZelkButton(QStringLiteral("Create Project"), std::move(createProject), QStringLiteral("add"));
  create->setObjectName(QStringLiteral("empty-create-project-button"));
  layout->addWidget(create, 0, Qt::AlignHCenter);
  outer->addWidget(column, 0, Qt::AlignHCenter);
  outer->addStretch(1);
}

}  // namespace zelk
