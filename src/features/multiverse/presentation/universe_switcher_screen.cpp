/*
 * Shows a fixed set of universes in three places: a drop-down, a marked list and a detail card. A
 * pick in the drop-down or on a row ends in activate, which stores the name and rebuilds the page,
 * and buildPage derives the marks and the details from that one name. Universes are identified by
 * their name, so the names must be distinct for a single row to be marked.
 */
#include "features/multiverse/presentation/universe_switcher_screen.h"

#include "design_system/zelk_card.h"
#include "shared/widgets/preview/preview_mark_row.h"
#include "shared/widgets/preview/preview_panes.h"
#include "shared/widgets/preview/preview_parts.h"

#include <QComboBox>

namespace zelk {

namespace {

// The order matters: the first name is the one the screen opens on and the one the detail card
// calls "Primary". The list must not be empty, as front() needs an entry.
const QStringList kUniverseNames = {QStringLiteral("Canon Prime"), QStringLiteral("What If: Echoes"),
                                    QStringLiteral("Parallel Nexus"), QStringLiteral("Spin-Off: Embers")};

}  // namespace

UniverseSwitcherScreen::UniverseSwitcherScreen(QWidget* parent)
    : PreviewScreen(parent), m_active(kUniverseNames.front()) {
  setObjectName(QStringLiteral("UniverseSwitcherScreen"));
  rebuildPage();
}

// The name is stored before the rebuild, since the new widgets take their marks and texts from it.
void UniverseSwitcherScreen::activate(const QString& universe) {
  m_active = universe;
  rebuildPage();
}

QWidget* UniverseSwitcherScreen::buildPage() {
  QComboBox* dropdown = previewDropdown(kUniverseNames, m_active, [this](const QString& picked) { activate(picked); });
  dropdown->setObjectName(QStringLiteral("universe-dropdown"));
  // The builders below hold this copy instead of reading the member, so the list and the card of
  // one page show the same name whenever they are built.
  const QString active = m_active;
  const auto listCard = [this, active](bool) -> QWidget* {
    std::vector<QWidget*> rows{plainRow({previewIcon(QStringLiteral("public")),
                                         new PreviewLabel(QStringLiteral("Multiverse"), ZelkTextRole::labelLarge,
                                                          secondaryTextRole)},
                                        {0, 1}, 8)};
    for (const QString& universe : kUniverseNames) {
      // Decides both the radio icon and the highlighting of the row, so the two cannot differ.
      const bool isActive = universe == active;
      // The row's callback captures the name by value, because the loop variable is gone by the
      // time the row is pressed.
      auto* row = new PreviewMarkRow(
          isActive ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"), isActive,
          universe, isActive, {}, [this, universe] { activate(universe); });
      row->setObjectName(QStringLiteral("universe-row-") + universe);
      rows.push_back(row);
    }
    return new ZelkCard(plainColumn(rows, 4));
  };
  const auto detailCard = [active](bool) -> QWidget* {
    // The status comes from the position in the list, not from stored data: "Canon Prime" gives
    // "Primary", and "Parallel Nexus", like the other names, gives "Alternate".
    const QString status = active == kUniverseNames.front() ? QStringLiteral("Primary") : QStringLiteral("Alternate");
    auto* card = new ZelkCard(plainColumn(
        {heading(QStringLiteral("Active Universe"), ZelkTextRole::titleLarge),
         bodyText(QStringLiteral("Canon isolation aktif: karakter, timeline, dan bible diisolasi per universe."),
                  secondaryTextRole),
         iconLabelValueRow(QStringLiteral("public"), QStringLiteral("Nama"), active, 96),
         iconLabelValueRow(QStringLiteral("star_outline"), QStringLiteral("Status"), status, 96),
         // The same for every universe in the preview.
         iconLabelValueRow(QStringLiteral("timeline"), QStringLiteral("Timeline"),
                           QStringLiteral("3 timeline terhubung"), 96),
         iconLabelValueRow(QStringLiteral("groups_outlined"), QStringLiteral("Karakter"),
                           QStringLiteral("12 karakter aktif"), 96)},
        8));
    card->setObjectName(QStringLiteral("universe-detail"));
    return card;
  };
  BreakpointView* body = previewPanes({QStringLiteral("universe-switcher"), 900, 24, true},
                                      {{listCard, 280}, {detailCard}});
  return buildPreviewPage({QStringLiteral("Universe"), body, {dropdown}});
}

}  // namespace zelk
