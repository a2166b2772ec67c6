/*
 * Builds a page of switch cards from a constant table, under one line of helper text. The
 * constructor names the screen and starts it, and buildPage() turns the table into widgets. No
 * switch state is stored here, so a rebuilt page shows the same off values.
 */
#include "features/cinema/presentation/performance_preview_screen.h"

#include "shared/widgets/preview/preview_parts.h"

#include <QScrollArea>

namespace zelk {

namespace {

constexpr std::pair<const char*, const char*> kFeatures[] = {{"High Quality Hair", "face_outlined"},
                                                             {"Heavy VFX", "auto_awesome_outlined"},
                                                             {"Ray Tracing", "light_mode_outlined"},
                                                             {"High Resolution Shadows", "dark_mode_outlined"},
                                                             {"Crowd Detail", "groups_outlined"}};

}  // namespace

PerformancePreviewScreen::PerformancePreviewScreen(ProviderContainer& providers, QWidget* parent)
    : CinemaPreviewScreen(providers, parent) {
  setObjectName(QStringLiteral("PerformancePreviewScreen"));
  // Called here and not in the base constructor, because a virtual call made during base
  // construction would not reach this class's buildPage().
  start();
}

QWidget* PerformancePreviewScreen::buildPage() {
  std::vector<QWidget*> rows{
      bodyText(QStringLiteral("Disable to boost preview performance:"), secondaryTextRole)};
  for (const auto& [name, iconName] : kFeatures) {
    // The label also ends the last argument, spaces included: performance-switch-High Quality
    // Hair.
    rows.push_back(
        switchCard(iconName, QString::fromUtf8(name), false, QStringLiteral("performance-switch-") + name));
  }
  return buildPreviewPage({QStringLiteral("Performance Preview"), scrollingColumn(rows, 8)});
}

}  // namespace zelk
