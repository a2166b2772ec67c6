/*
 * Builds a two-panel form whose widgets are thrown together anew from four members: source,
 * target, mode and the chosen asset labels. A callback from a drop-down or an asset row changes
 * its member first and then calls rebuildPage, so buildPage reads the new value. The selection
 * panel both shows and changes that state, while the summary panel only reads it. The start button
 * depends on the same list of labels, which keeps it in step with the ticks.
 */
#include "features/multiverse/presentation/portability_wizard_screen.h"

#include "design_system/zelk_card.h"
#include "shared/widgets/preview/preview_choice_chips.h"
#include "shared/widgets/preview/preview_mark_row.h"
#include "shared/widgets/preview/preview_panes.h"
#include "shared/widgets/preview/preview_parts.h"

#include <QComboBox>
#include <QPushButton>

namespace zelk {

namespace {

// Plain C strings let the sample table be constexpr; they become QString, read as UTF-8, when a
// row is built.
struct PortAsset {
  const char* label;
  const char* kind;
  const char* origin;
};
constexpr PortAsset kAssets[] = {{"Character: Arin Vale", "Character", "Canon Prime"},
                                 {"Environment: Obsidian Keep", "Environment", "Canon Prime"},
                                 {"Prop: Aether Blade", "Prop", "Canon Prime"},
                                 {"Timeline: Fall of Embers", "Timeline", "What If: Echoes"}};

// The first entry of this list and of kTargets is the opening choice, so neither may be empty. The
// lists share two names, while "Canon Prime" is only a source and "Spin-Off: Embers" only a
// target.
const QStringList kSources = {QStringLiteral("Canon Prime"), QStringLiteral("What If: Echoes"),
                              QStringLiteral("Parallel Nexus")};
const QStringList kTargets = {QStringLiteral("What If: Echoes"), QStringLiteral("Parallel Nexus"),
                              QStringLiteral("Spin-Off: Embers")};

}  // namespace

// Source and target are set in the initialiser list because the rebuild in the body already reads
// them; the page opens on "Canon Prime" to "What If: Echoes".
PortabilityWizardScreen::PortabilityWizardScreen(QWidget* parent)
    : PreviewScreen(parent), m_source(kSources.front()), m_target(kTargets.front()) {
  setObjectName(QStringLiteral("PortabilityWizardScreen"));
  rebuildPage();
}

void PortabilityWizardScreen::toggleAsset(const QString& label) {
  // removeOne reports whether the label was there, so one call both unticks and tells whether to
  // tick. A label ticked again goes to the end: ticking A and B, then A twice more, leaves B, A.
  if (!m_selected.removeOne(label)) m_selected << label;
  rebuildPage();
}

// Makes fresh widgets from the members on each call. The callbacks capture this and not the
// widgets, so they do not depend on a drop-down that a rebuild has replaced.
QWidget* PortabilityWizardScreen::selectionPanel() {
  QComboBox* source = previewDropdown(kSources, m_source, [this](const QString& picked) {
    m_source = picked;
    rebuildPage();
  });
  source->setObjectName(QStringLiteral("port-source"));
  // The same universe on both sides is accepted.
  QComboBox* target = previewDropdown(kTargets, m_target, [this](const QString& picked) {
    m_target = picked;
    rebuildPage();
  });
  target->setObjectName(QStringLiteral("port-target"));
  QStringList modes;
  for (PortMode mode : kPortModes) modes << portModeLabel(mode);
  // The enum value doubles as the chip index, so the enumerators and kPortModes must keep the same
  // order. Clone is 1, which marks the second chip, and picking that chip reads kPortModes.at(1),
  // clone again.
  auto* chips = new PreviewChoiceChips(modes, int(m_mode), [this](int index) { m_mode = kPortModes.at(index); },
                                       QStringLiteral("port-mode-"));
  std::vector<QWidget*> rows{
      plainRow({previewIcon(QStringLiteral("inventory_2_outlined")),
                heading(QStringLiteral("Select Assets"), ZelkTextRole::titleLarge)},
               {0, 1}, 10),
      bodyText(QStringLiteral(
                   "Pilih asset yang akan dibawa ke universe target. Dependensi asset ikut ter-port secara otomatis."),
               secondaryTextRole),
      plainRow({labelledField(QStringLiteral("Sumber"), source), previewIcon(QStringLiteral("arrow_forward")),
                labelledField(QStringLiteral("Target"), target)},
               {1, 0, 1}, 12, Qt::AlignBottom),
      chips};
  for (const PortAsset& asset : kAssets) {
    const QString label = QString::fromUtf8(asset.label);
    // Assets are known by label alone, so labels in kAssets must be distinct; two equal ones would
    // be ticked and unticked together.
    const bool ticked = m_selected.contains(label);
    auto* row = new PreviewMarkRow(
        ticked ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"), ticked, label, ticked,
        QString::fromUtf8(asset.kind) + QStringLiteral(" · ") + QString::fromUtf8(asset.origin),
        [this, label] { toggleAsset(label); });
    // The label is part of the object name, which gives each asset row its own name to be found
    // by, such as "port-asset-Prop: Aether Blade".
    row->setObjectName(QStringLiteral("port-asset-") + label);
    rows.push_back(row);
  }
  return new ZelkCard(plainColumn(rows, 12));
}

QWidget* PortabilityWizardScreen::summaryPanel() const {
  // The mode row reads "Reference" whatever mode is chosen.
  auto* card = new ZelkCard(plainColumn(
      {heading(QStringLiteral("Ringkasan Port"), ZelkTextRole::titleLarge),
       iconLabelValueRow(QStringLiteral("inventory_2_outlined"), QStringLiteral("Asset Dipilih"),
                         QString::number(m_selected.size()), 110),
       iconLabelValueRow(QStringLiteral("public"), QStringLiteral("Sumber"), m_source, 110),
       iconLabelValueRow(QStringLiteral("arrow_forward"), QStringLiteral("Target"), m_target, 110),
       iconLabelValueRow(QStringLiteral("link"), QStringLiteral("Mode"), portModeLabel(PortMode::reference), 110)},
      8));
  card->setObjectName(QStringLiteral("port-summary"));
  return card;
}

QWidget* PortabilityWizardScreen::buildPage() {
  BreakpointView* body = previewPanes(
      {QStringLiteral("portability"), 900, 24, true},
      {{[this](bool) { return selectionPanel(); }, 0, 3}, {[this](bool) { return summaryPanel(); }, 0, 2}});
  // Enabled once an asset is chosen; pressing it ports nothing.
  std::function<void()> start;
  // The button takes its enabled state from whether it gets a callable: an empty std::function
  // leaves it disabled, and the lambda without a body is enough to enable it.
  if (!m_selected.isEmpty()) start = [] {};
  QPushButton* startPort =
      previewButton(QStringLiteral("Start Port"), QStringLiteral("swap_horiz"), QStringLiteral("filled"), start);
  startPort->setObjectName(QStringLiteral("port-start"));
  return buildPreviewPage({QStringLiteral("Portability Wizard"), body, {}, nullptr, {startPort}});
}

}  // namespace zelk
