/*
 * Builds the discovery page once, in the constructor, from fixed text: a featured banner, two
 * release cards and a row of topic chips. The pieces go top to bottom into one scrolling column,
 * which modulePage then sets under the "Discover" title. The base class has its watcher running
 * before any of this is built, but nothing here reads the release flags.
 */
#include "features/release/presentation/discovery_home_screen.h"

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

// The featured banner: rounded, tinted with the accent.
class FeaturedBanner final : public QWidget {
 public:
  FeaturedBanner() {
    setObjectName(QStringLiteral("discovery-featured"));
    setMinimumHeight(140);
    auto* layout = new QVBoxLayout(this);
    auto* label = styledLabel(QStringLiteral("Featured Release"), ZelkTextRole::titleLarge, this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }

 protected:
  // The palette is fetched on each paint, not kept, so any repaint uses the current accent. With
  // no pen the shape has no outline, only the fill at 0.15 alpha.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(ZelkThemeContext::palette().accent, 0.15));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
  }
};

QWidget* releaseCardRow(const QString& title, const QString& kind) {
  // The match is exact and case-sensitive: "Game" gets the controller icon, and any other kind,
  // such as "Film", falls to the movie icon. A new kind needs its own case here.
  const QString icon = kind == QLatin1String("Game") ? QStringLiteral("release_sports_esports")
                                                     : QStringLiteral("release_movie");
  return releaseCard(listRow(icon, [](const ZelkPalette& palette) { return palette.accent; }, title, kind));
}

}  // namespace

DiscoveryHomeScreen::DiscoveryHomeScreen(ProviderContainer& providers, QWidget* parent)
    : ReleaseScreen(providers, QStringLiteral("DiscoveryHomeScreen"), parent) {
  // scrollingColumn fills in this pointer, so it must run before the first addWidget.
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column);
  column->addWidget(titleStyleHeading(QStringLiteral("Featured")));
  column->addWidget(new FeaturedBanner);
  column->addWidget(titleStyleHeading(QStringLiteral("New Releases")));
  column->addWidget(releaseCardRow(QStringLiteral("New Release 1"), QStringLiteral("Game")));
  column->addWidget(releaseCardRow(QStringLiteral("New Release 2"), QStringLiteral("Film")));
  column->addWidget(titleStyleHeading(QStringLiteral("Trending")));
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(8, 8, chips);
  wrap->setContentsMargins(0, 0, 0, 0);
  for (const char* name : {"Games", "Films", "Interactive", "Creators", "Universes"}) {
    // The names are plain char pointers in a list, hence the conversion at run time;
    // QStringLiteral accepts only literals.
    wrap->addWidget(chip(QString::fromUtf8(name)));
  }
  column->addWidget(chips);
  modulePage(QStringLiteral("Discover"), body, nullptr, this);
}

}  // namespace zelk
