// The section strip when its tabs are wider than the centre pane: no scroll
// bar over the tabs and their underline, the wheel and the strip's arrows
// move it sideways until the last section shows in full.
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "features/workspace/domain/workspace_presentation.h"
#include "features/workspace/presentation/workspace_sections.h"
#include "support/async/blocking_wait.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::drainEvents;

class SectionStrip : public ::testing::Test {
 protected:
  void SetUp() override { ZelkThemeContext::instance().apply(ZelkTheme::dark()); }
  void TearDown() override { ZelkThemeContext::instance().reset(); }

  template <typename T = QWidget>
  T* find(const QString& name) {
    return strip.findChild<T*>(name);
  }
  // The tab's box inside the strip's visible part.
  bool fullyShown(const QString& label) {
    auto* scroll = find<QScrollArea>(QStringLiteral("workspace-sections-scroll"));
    QWidget* tab = find(QStringLiteral("workspace-section-") + label);
    const QRect box(tab->mapTo(scroll->viewport(), QPoint(0, 0)), tab->size());
    return scroll->viewport()->rect().contains(box);
  }
  void wheel(int delta) {
    QWidget* viewport = find<QScrollArea>(QStringLiteral("workspace-sections-scroll"))->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
    drainEvents();
  }

  WorkspaceSections strip{[](const QString&) {}};
};

TEST_F(SectionStrip, ScrollsSidewaysWithoutABarOverTheTabs) {
  strip.present(WorkspacePresentation::forAssetType(AssetType::character), QStringLiteral("Overview"));
  strip.resize(640, strip.height());
  strip.show();
  drainEvents();

  auto* scroll = find<QScrollArea>(QStringLiteral("workspace-sections-scroll"));
  ASSERT_NE(scroll, nullptr);
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  // Nothing covers the tabs: the whole tab height, underline included, shows.
  EXPECT_GE(scroll->viewport()->height(), WorkspaceSectionTab::kHeight);
  auto* back = find<QAbstractButton>(QStringLiteral("workspace-sections-back"));
  auto* forward = find<QAbstractButton>(QStringLiteral("workspace-sections-forward"));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(forward, nullptr);
  EXPECT_TRUE(back->isVisible() && forward->isVisible());
  EXPECT_FALSE(back->isEnabled());
  EXPECT_TRUE(forward->isEnabled());
  EXPECT_FALSE(fullyShown(QStringLiteral("Notes")));

  for (int i = 0; i < 30 && forward->isEnabled(); ++i) {
    forward->click();
    drainEvents();
  }
  EXPECT_FALSE(forward->isEnabled());
  EXPECT_TRUE(back->isEnabled());
  EXPECT_TRUE(fullyShown(QStringLiteral("Notes")));
  EXPECT_FALSE(fullyShown(QStringLiteral("Overview")));

  // The wheel, either way round, moves the strip sideways.
  for (int i = 0; i < 30 && !fullyShown(QStringLiteral("Overview")); ++i) wheel(120);
  EXPECT_TRUE(fullyShown(QStringLiteral("Overview")));
  EXPECT_FALSE(back->isEnabled());
  for (int i = 0; i < 30 && !fullyShown(QStringLiteral("Notes")); ++i) wheel(-120);
  EXPECT_TRUE(fullyShown(QStringLiteral("Notes")));

  // With room for every tab there is nothing to scroll and no arrow.
  strip.resize(1800, strip.height());
  drainEvents();
  EXPECT_FALSE(back->isVisible());
  EXPECT_FALSE(forward->isVisible());
  EXPECT_TRUE(fullyShown(QStringLiteral("Overview")) && fullyShown(QStringLiteral("Notes")));
}

}  // namespace
}  // namespace zelk
