/*
 * Shows the workspace sections as tappable cards and highlights the chosen one. A tap does not
 * change the card: it calls setSection() on the shared controller, and the watcher's callback,
 * refresh(), copies the new section into m_section and has the cards repaint. The cards keep no
 * flag of their own but ask the screen through a callback, so m_section is the one value they all
 * compare with.
 */
#include "features/creator/presentation/creator_workspace_screen.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/creator/application/creator_studio_controller.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

// One section: accent-tinted with an accent border and a deeper shadow when
// chosen, a plain panel otherwise. The whole card is tappable.
class SectionCard final : public QWidget {
 public:
  // Both callbacks are called without a check for emptiness, so the caller must supply them.
  SectionCard(CreatorWorkspaceSection section, std::function<bool()> chosen, std::function<void()> onTap)
      : m_chosen(std::move(chosen)), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("creator-section-") + label(section));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    row->addWidget(new ZelkIconView(icon(section), 24, [](const ZelkPalette& palette) { return palette.accent; }, this));
    row->addWidget(fittedLabel(label(section), 15, 500), 1);
    // Sets the property from the start, so a card made after a choice already reports it
    // correctly.
    showChosen();
  }
  // Kept as the property "chosen" too, for tests and accessibility tools.
  void showChosen() {
    setProperty("chosen", isChosen());
    update();
  }
  bool isChosen() const { return m_chosen(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The uneven inset leaves room for the shadow. On a card 100 high the box ends at 96.5, and
    // the chosen card's shadow, moved down by 3, ends at 99.5, still inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -2.5, -3.5);
    const bool chosen = isChosen();
    // The elevation: a soft shadow below, deeper for the chosen card.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::black, chosen ? 0.28 : 0.12));
    painter.drawRoundedRect(box.translated(0, chosen ? 3 : 1), 12, 12);
    painter.setBrush(palette.panel);
    painter.drawRoundedRect(box, 12, 12);
    // The tint goes over the panel colour drawn above, because at 0.2 opacity it would otherwise
    // let the shadow show through.
    if (chosen) {
      painter.setBrush(withAlpha(palette.accent, 0.2));
      painter.setPen(QPen(palette.accent, 1.5));
      painter.drawRoundedRect(box, 12, 12);
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release and only inside the card, so dragging off before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap();
  }

 private:
  std::function<bool()> m_chosen;
  std::function<void()> m_onTap;
};

}  // namespace

CreatorWorkspaceScreen::CreatorWorkspaceScreen(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("CreatorWorkspaceScreen"));
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column);
  column->addWidget(new ResponsiveView(kBreakpoint, [this](bool wide) {
    auto* grid = new RatioGrid(wide ? 3 : 2, wide ? 2.8 : 1.6);
    for (const CreatorWorkspaceSection section : kCreatorWorkspaceSections) {
      // The section is captured by value, giving each card its own; the screen is captured by
      // pointer, so the test reads the current m_section.
      grid->addCard(new SectionCard(
          section, [this, section] { return m_section == section; },
          [this, section] { m_watcher->notifier(creatorStudioProvider)->setSection(section); }));
    }
    return grid;
  }, this));
  modulePage(QStringLiteral("Creator Workspace"), body, nullptr, this);
  // refresh() goes through m_watcher, so the first run has to wait until the constructor has
  // assigned it.
  m_watcher->refreshNow();
}

void CreatorWorkspaceScreen::refresh() {
  // Must come before the loop, since showChosen() asks each card to compare itself with m_section.
  m_section = m_watcher->watch(creatorStudioProvider).section;
  // The cards declare no meta-object of their own, so findChildren cannot tell them apart.
  for (QWidget* child : findChildren<QWidget*>()) {
    if (auto* card = dynamic_cast<SectionCard*>(child)) card->showChosen();
  }
}

}  // namespace zelk
