/*
 * Presents the tour as a plain list: a heading, one card per stop in array order, then the start
 * button. It is built once in the constructor from literals inside the shared information frame.
 */
#include "features/settings/presentation/optional_tour_screen.h"

#include "design_system/zelk_qt_style.h"
#include "features/settings/presentation/info_screen_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

OptionalTourScreen::OptionalTourScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OptionalTourScreen"));
  QVBoxLayout* column = buildInfoFrame(this, QStringLiteral("Tour"));
  column->addWidget(infoText(QStringLiteral("Explore Zelk Talvenor"), ZelkTextRole::headlineMedium));
  // Each pair is an icon name and a title; the stops appear in this order, so a new one is added
  // by inserting a pair.
  const std::pair<const char*, const char*> stops[] = {{"dashboard_outlined", "Dashboard"},
                                                       {"folder_outlined", "Projects"},
                                                       {"person_outline", "Character"},
                                                       {"auto_awesome_outlined", "AI Studio"},
                                                       {"rocket_launch_outlined", "Publish"}};
  for (const auto& [icon, title] : stops) {
    // The stops share one object name, so they are told apart by their position or title.
    column->addWidget(infoCardRow(QString::fromUtf8(icon), QString::fromUtf8(title), QStringLiteral("tour-stop")));
  }
  column->addSpacing(8);
  auto* start = new QPushButton(QStringLiteral("Start Tour"));
  start->setObjectName(QStringLiteral("tour-start"));
  setButtonVariant(start, QStringLiteral("filled"));
  // No click handler is connected, so enabling the button alone would start nothing.
  start->setEnabled(false);
  column->addWidget(start);
  column->addStretch();
}

}  // namespace zelk
