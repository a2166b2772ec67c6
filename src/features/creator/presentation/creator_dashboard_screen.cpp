/*
 * Shows a static dashboard: a wrapping set of metric names without figures, then three placeholder
 * projects. The constructor adds both to the column from creatorPageColumn(), reading no shared
 * state. The metric cards are built once and left to the wrap layout, while the project cards are
 * made inside a ResponsiveView builder that picks a row or a column.
 */
#include "features/creator/presentation/creator_dashboard_screen.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "features/creator/presentation/creator_page.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QLabel>

namespace zelk {

namespace {

QWidget* projectCard(int index) {
  // Index 0 gives A and 1 gives B; every other index gives C, so a fourth card would repeat the
  // last title and object name.
  const QString title = index == 0 ? QStringLiteral("Project A")
                        : index == 1 ? QStringLiteral("Project B")
                                     : QStringLiteral("Project C");
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(new ZelkIconView(QStringLiteral("creator_folder_open"), 28,
                                     [](const ZelkPalette& palette) { return palette.accentBright; }));
  column->addWidget(sizedLabel(title, 15, 600));
  QWidget* card = roundedPanel(content, [](const ZelkPalette& palette) { return palette.surface; }, true, 12, 16);
  // Only the last character of the title goes into the name: "Project A" becomes
  // "creator-project-A".
  card->setObjectName(QStringLiteral("creator-project-") + title.right(1));
  return card;
}

}  // namespace

CreatorDashboardScreen::CreatorDashboardScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CreatorDashboardScreen"));
  QVBoxLayout* column = creatorPageColumn(this, QStringLiteral("CREATOR DASHBOARD"),
                                          QStringLiteral("Your public creator identity, portfolio and analytics."));
  auto* metrics = new QWidget;
  auto* wrap = new WrapLayout(16, 16, metrics);
  wrap->setContentsMargins(0, 0, 0, 0);
  // A braced list in a range-for needs elements of one type. std::pair deduces two const char*
  // from the literals whatever their lengths, so the entries agree.
  for (const auto& [icon, label] :
       {std::pair{"creator_folder", "Active Projects"}, std::pair{"creator_publish", "Published Works"},
        std::pair{"creator_visibility", "Portfolio Views"}, std::pair{"creator_people", "Followers"},
        std::pair{"creator_handshake", "Collaborations"}, std::pair{"creator_sell", "Asset Sales"},
        std::pair{"creator_auto_awesome", "AI Usage"}, std::pair{"creator_storage", "Storage"}}) {
    QWidget* card = roundedPanel(
        iconLabel(QString::fromUtf8(icon), 20, [](const ZelkPalette& palette) { return palette.accentBright; },
                  sizedLabel(QString::fromUtf8(label), 14, 500)),
        [](const ZelkPalette& palette) { return palette.surface; }, true, 12, 14);
    card->setFixedWidth(180);
    wrap->addWidget(card);
  }
  column->addWidget(metrics);
  column->addWidget(sizedLabel(QStringLiteral("Recent Projects"), 18, 600));
  column->addWidget(new ResponsiveView(kBreakpoint, [](bool wide) {
    auto* projects = new QWidget;
    // Only the direction depends on the width; margins, spacing and cards are the same both ways.
    auto* box = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, projects);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    // Equal stretch shares the spare space evenly among the three cards.
    for (int index = 0; index < 3; ++index) box->addWidget(projectCard(index), 1);
    return projects;
  }, this));
}

}  // namespace zelk
