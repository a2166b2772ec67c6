/*
 * Lays out a scrolling page with one section per module group, each a heading over a wrapping set
 * of tiles. The constructor sorts the given entries into groups, builds the labels and tiles once,
 * then subscribes to theme changes and applies the current theme. A tap travels from the tile
 * through a lambda to the navigation callback, carrying the entry's route. A theme change only
 * recolours the existing labels and repaints the background.
 */
#include "app/modules/module_hub_screen.h"

#include "app/modules/module_catalog.h"
#include "app/modules/module_tile.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/wrap_layout.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

namespace {

constexpr int kTileSpacing = 10;

// Holds pointers into the vector given to groupEntries, so a group must not outlive that vector or
// see it resized.
struct ModuleGroup {
  QString name;
  std::vector<const ModuleCatalogEntry*> entries;
};

// Groups in the order of their first entry, entries in catalogue order.
std::vector<ModuleGroup> groupEntries(const std::vector<ModuleCatalogEntry>& catalog) {
  std::vector<ModuleGroup> groups;
  for (const ModuleCatalogEntry& entry : catalog) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const ModuleGroup& candidate) { return candidate.name == entry.group; });
    // insert() returns the new group's position, which is needed because growing the vector can
    // invalidate the old iterator. Entries from groups A, B, A give A with two entries and B with
    // one, although the two A entries are not adjacent.
    if (group == groups.end()) group = groups.insert(groups.end(), ModuleGroup{entry.group, {}});
    group->entries.push_back(&entry);
  }
  return groups;
}

QFont spacedFont(int pixelSize, QFont::Weight weight, double letterSpacing) {
  QFont font = ZelkTheme::uiFont(pixelSize);
  font.setWeight(weight);
  font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return font;
}

void setTextColor(QLabel* label, const QColor& color) {
  // Starts from the label's current palette so that its other roles are kept; QLabel draws its
  // text in WindowText.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace

ModuleHubScreen::ModuleHubScreen(Navigate go, QWidget* parent)
    : ModuleHubScreen(moduleCatalog(), std::move(go), parent) {}

ModuleHubScreen::ModuleHubScreen(const std::vector<ModuleCatalogEntry>& catalog, Navigate go, QWidget* parent)
    : QWidget(parent), m_go(std::move(go)) {
  setObjectName(QStringLiteral("ModuleHubScreen"));

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("module-hub-body"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 20, 24, 32);
  column->setSpacing(0);

  m_heading = new QLabel(QStringLiteral("ALL MODULES"));
  m_heading->setObjectName(QStringLiteral("module-hub-heading"));
  m_heading->setFont(spacedFont(20, QFont::Bold, 2.0));
  column->addWidget(m_heading);

  auto* count = new QLabel(QString::number(catalog.size()) + QStringLiteral(" modules"));
  count->setObjectName(QStringLiteral("module-hub-count"));
  setTextRole(count, ZelkTextRole::bodyMedium);
  column->addWidget(count);

  for (const ModuleGroup& group : groupEntries(catalog)) {
    column->addSpacing(24);
    auto* heading = new QLabel(group.name.toUpper());
    heading->setObjectName(QStringLiteral("module-hub-group"));
    heading->setFont(spacedFont(12, QFont::DemiBold, 1.5));
    m_groupLabels.push_back(heading);
    column->addWidget(heading);
    column->addSpacing(10);

    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("module-hub-tiles"));
    auto* wrap = new WrapLayout(kTileSpacing, kTileSpacing, tiles);
    for (const ModuleCatalogEntry* entry : group.entries) {
      // The route is copied into the lambda, so a tap needs neither the entry nor its catalogue.
      // With an empty callback a tap does nothing.
      wrap->addWidget(new ModuleTile(*entry, [this, location = entry->route] {
        if (m_go) m_go(location);
      }));
    }
    column->addWidget(tiles);
  }
  column->addStretch();

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("module-hub-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The body is resized with the viewport, which gives the wrap layout the width to break its rows
  // at.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Called after the body has its layout, as QScrollArea requires; the scroll area takes ownership
  // of the body.
  scroll->setWidget(body);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);

  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &ModuleHubScreen::themeChanged);
  // Runs last because it colours m_heading and the labels gathered in m_groupLabels, which must
  // exist by then.
  themeChanged();
}

void ModuleHubScreen::themeChanged() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  setTextColor(m_heading, palette.textPrimary);
  // A sheet of the label's own: a colour set through the palette gives way
  // to style sheets the hub's containers may carry.
  const QString accent = QStringLiteral("QLabel { color: %1; }").arg(accentText(palette).name());
  for (QLabel* label : m_groupLabels) label->setStyleSheet(accent);
  update();
}

void ModuleHubScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), ZelkThemeContext::palette().background);
}

}  // namespace zelk
