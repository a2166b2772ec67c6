/*
 * Gives the release screens their common start and two shared widget builders. The constructor
 * ties a watcher to the screen, and the builders return widgets without a parent for the caller's
 * layout to take in.
 */
#include "features/release/presentation/release_screen.h"

#include "core/state/provider_watcher.h"
#include "features/release/application/release_controller.h"
#include "design_system/zelk_palette.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QVBoxLayout>

namespace zelk {

ReleaseScreen::ReleaseScreen(ProviderContainer& providers, const QString& name, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] {
        // No screen shows the flags yet; watching keeps them rebuilt with them.
        (void)m_watcher->watch(releaseProvider);
      })) {
  setObjectName(name);
  // The callback uses m_watcher, which is set only once the watcher's constructor has returned, so
  // the first run belongs here and not earlier.
  m_watcher->refreshNow();
}

QWidget* releaseCard(QWidget* child) { return surfaceCard(child, 4); }

QWidget* releaseNavigation(std::initializer_list<std::pair<const char*, const char*>> rows) {
  auto* navigation = new QWidget;
  navigation->setObjectName(QStringLiteral("release-navigation"));
  auto* column = new QVBoxLayout(navigation);
  column->setContentsMargins(0, 0, 0, 0);
  // No gap and no margins: the rows touch, and any space around them comes from the rows or the
  // caller.
  column->setSpacing(0);
  for (const auto& [icon, label] : rows) {
    column->addWidget(listRow(QString::fromUtf8(icon), [](const ZelkPalette& palette) { return palette.accent; },
                              QString::fromUtf8(label)));
  }
  return navigation;
}

}  // namespace zelk
