/*
 * Shows one weapon either as an editable sheet or as a board of detail cards, chosen by the
 * section given at construction. The watcher runs refresh(), which reads the providers and then
 * either updates the single WeaponPosterView or, when the data differs from the last build,
 * installs a new DesignBoard. The board calls back into body() with the width class, and body()
 * builds its cards from the snapshot in m_shown. That snapshot therefore has to be in place before
 * a board is created.
 */
#include "features/weapon/presentation/weapon_workspace_screen.h"

#include "core/state/provider_watcher.h"
#include "features/assets/presentation/asset_thumbnail_card.h"
#include "features/production_assets/presentation/design_board_parts.h"
#include "features/weapon/application/weapon_workspace_providers.h"
#include "features/weapon/presentation/weapon_detail_cards.h"
#include "features/weapon/presentation/weapon_poster_view.h"
#include "shared/widgets/themed_label.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

// Used by both the board header and the thumbnail card.
const QString kWeaponIcon = QStringLiteral("production_auto_fix_high_outlined");

QWidget* boardValues(const QString& primary, const QString& secondary) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(boardPropertyRow(QStringLiteral("Primary"), primary, 88));
  column->addWidget(boardPropertyRow(QStringLiteral("Secondary"), secondary, 88));
  return box;
}

QWidget* weaponNotesLabel(const QString& text) {
  auto* label = new ThemedLabel(text, 13, 400, primaryText);
  label->setObjectName(QStringLiteral("weapon-notes"));
  // Notes are free text of any length; without wrapping, a long line would widen the label's size
  // hint and push the row apart.
  label->setWordWrap(true);
  return label;
}

}  // namespace

WeaponWorkspaceScreen::WeaponWorkspaceScreen(ProviderContainer& providers, QString assetId, QString section,
                                             QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_section(std::move(section)),
      m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("weapon-workspace"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  // Comes after the layout is set up, since refresh() adds its widgets to m_layout.
  m_watcher->refreshNow();
}

void WeaponWorkspaceScreen::refresh() {
  const AsyncValue<std::optional<WeaponModel>> loaded = m_watcher->watch(weaponWorkspaceProvider(m_assetId));
  // Two kinds of absence become one here: a provider without a value and a loaded result that
  // holds no weapon both give nullopt.
  std::optional<WeaponModel> weapon = loaded.valueOrNull() != nullptr ? *loaded.valueOrNull() : std::nullopt;
  if (m_section == QLatin1String("Sheet")) {
    // The view is created once and then only handed the new weapon; replacing it on each refresh
    // would throw away the state of its widgets.
    if (m_poster == nullptr) {
      m_poster = new WeaponPosterView(m_providers, m_assetId, weapon);
      m_layout->addWidget(m_poster);
    } else {
      m_poster->setWeapon(weapon);
    }
    // Leaves before the details and the package root are watched, as the sheet uses neither.
    return;
  }
  const AsyncValue<WeaponWorkspaceData> details = m_watcher->watch(weaponWorkspaceDetailsProvider(m_assetId));
  // `weapon` is moved from here on; the code below reads it back from m_shown.
  Shown shown{std::move(weapon),
              details.valueOrNull() != nullptr ? *details.valueOrNull() : WeaponWorkspaceData::empty(),
              watchedPackageRoot(*m_watcher)};
  // Rebuilding replaces all the cards, so an unchanged snapshot keeps the present board. On the
  // first pass m_shown is empty and compares unequal to any snapshot, even one without a weapon,
  // so a board is still built.
  if (m_shown == shown && m_board != nullptr) return;
  // Stored before the board is made, because body() dereferences m_shown whenever the board asks
  // for its content.
  m_shown = std::move(shown);

  const std::optional<WeaponModel>& model = m_shown->weapon;
  // An empty type falls back to the default, an empty name does not: a weapon named "Pike" without
  // a type gives "Pike" and "Weapon Detail", no weapon at all gives "Weapon" and "Weapon Detail".
  auto* header =
      new BoardHeader(m_providers, m_assetId, kWeaponIcon, model ? model->name : QStringLiteral("Weapon"),
                      model && !model->weaponType.isEmpty() ? model->weaponType : QStringLiteral("Weapon Detail"));
  m_board = DesignBoard::install(m_layout, m_board,
                                 new DesignBoard(header, [this](bool desktop) { return body(desktop); }));
}

// Builds a fresh widget tree on each call and needs m_shown to be set. The compact case is tested
// first, so the section only matters on desktop, and a section other than the two named ones falls
// through to the full board.
QWidget* WeaponWorkspaceScreen::body(bool desktop) const {
  const Shown& shown = *m_shown;
  const std::optional<WeaponModel>& weapon = shown.weapon;
  const WeaponWorkspaceData& data = shown.data;
  const WeaponSpecificationData specification = weaponSpecification(weapon);
  const WeaponReferenceGroups groups = weaponReferenceGroups(data.references);
  const QString& root = shown.packageRoot;
  const QString core = weapon ? boardText(weapon->coreType) : boardDash();
  // A factory rather than a ready widget: the "Variants" and "References" boards have no
  // thumbnail, and a card created up front would be left there without a parent to delete it.
  const auto thumbnail = [this] {
    return new AssetThumbnailCard(m_providers, m_assetId, QStringLiteral("Technical View"), kWeaponIcon, 0.8);
  };
  const QString explodedEmpty = QStringLiteral("Belum ada exploded reference yang ditautkan.");
  const QString detailEmpty = QStringLiteral("Belum ada close-up component reference yang ditautkan.");

  if (!desktop) {
    auto* column = boardColumn({thumbnail(),
                                weaponSpecificationCard(specification, QStringLiteral("Specification"), {}, true),
                                weaponComponentsCard(data.components),
                                weaponDimensionsCard(specification.length, specification.weight, data.measurements,
                                                     QStringLiteral("Dimensions")),
                                weaponEnergyCard(specification.energy, core, data.energy, QStringLiteral("Energy / Core")),
                                weaponVariantsCard(data.variants), weaponReferencesCard(data.references)});
    column->setObjectName(QStringLiteral("weapon-compact"));
    return column;
  }
  // Only the variants are shown here; the object name differs for each arrangement, which lets a
  // lookup tell them apart.
  if (m_section == QLatin1String("Variants")) {
    auto* column = boardColumn({weaponVariantsCard(data.variants)});
    column->setObjectName(QStringLiteral("weapon-section-variants"));
    return column;
  }
  if (m_section == QLatin1String("References")) {
    auto* column = boardColumn(
        {weaponReferenceGalleryCard(QStringLiteral("Orthographic Views"), groups.orthographic,
                                    QStringLiteral("Belum ada referensi tersimpan."), root),
         weaponReferenceGalleryCard(QStringLiteral("Exploded View"), groups.exploded, explodedEmpty, root),
         weaponReferenceGalleryCard(QStringLiteral("Detail Panels"), groups.detail, detailEmpty, root)});
    column->setObjectName(QStringLiteral("weapon-section-references"));
    return column;
  }
  auto* picture = thumbnail();
  // Same width as the side column below, which has no margins, so the picture fills it exactly.
  picture->setFixedWidth(320);
  // Tells two cases apart: with no references at all the text says that none are stored; with,
  // say, three references linked, it says instead that no front, side, back or 3/4 view is among
  // them.
  const QString orthographicEmpty = data.references.empty()
                                        ? QStringLiteral("Belum ada referensi tersimpan.")
                                        : QStringLiteral("Belum ada tampak front, side, back, atau 3/4 yang ditautkan.");
  // The fallback covers both a missing weapon and a weapon whose notes are empty.
  const QString notes = weapon && !weapon->notes.isEmpty() ? weapon->notes
                                                          : QStringLiteral("Belum ada technical notes tersimpan.");
  // The technical view is as tall as the concept and the three galleries
  // together, so they stand beside it in one column; beside the short
  // concept card alone it left a hole as wide as the page. The last gallery
  // takes what height is left, so that both columns end on one line.
  auto* lead = new QWidget;
  auto* leadColumn = new QVBoxLayout(lead);
  leadColumn->setContentsMargins(0, 0, 0, 0);
  leadColumn->setSpacing(16);
  leadColumn->addWidget(weaponSpecificationCard(specification, QStringLiteral("Concept"),
                                                weapon ? weapon->description : QString(), false));
  leadColumn->addWidget(boardRow(
      {{weaponReferenceGalleryCard(QStringLiteral("Orthographic Views"), groups.orthographic, orthographicEmpty,
                                   root),
        2},
       {weaponReferenceGalleryCard(QStringLiteral("Exploded View"), groups.exploded, explodedEmpty, root), 1}}));
  // Stretch 1 against the default 0 of the rows above is what sends the spare height to this
  // gallery.
  leadColumn->addWidget(
      weaponReferenceGalleryCard(QStringLiteral("Detail Panels"), groups.detail, detailEmpty, root), 1);
  auto* side = new QWidget;
  side->setFixedWidth(320);
  auto* sideColumn = new QVBoxLayout(side);
  sideColumn->setContentsMargins(0, 0, 0, 0);
  sideColumn->addWidget(picture);
  // Takes up the height left under the picture, which keeps it at the top when the lead column is
  // taller.
  sideColumn->addStretch(1);
  // In the first row the side column has weight 0 and keeps its fixed 320, while the lead column
  // has weight 1 and takes the remaining width.
  auto* column = boardColumn({
      boardRow({{lead, 1}, {side, 0}}, true),
      boardRow({{weaponBoardPanel(QStringLiteral("Material & Texture"),
                                  boardValues(weapon ? boardText(weapon->primaryMaterial) : boardDash(),
                                              weapon ? boardText(weapon->secondaryMaterial) : boardDash())),
                 1},
                {weaponColorPaletteCard(data.colors), 1},
                {weaponComponentsCard(data.components), 1}}),
      boardRow(
          {{weaponDimensionsCard(specification.length, specification.weight, data.measurements,
                                 QStringLiteral("Dimensions & Construction")),
            1},
           {weaponEnergyCard(specification.energy, core, data.energy, QStringLiteral("Function / Combat Mode")), 1}}),
      boardRow({{weaponBoardPanel(QStringLiteral("Technical Notes"), weaponNotesLabel(notes)), 1},
                {weaponVariantsCard(data.variants), 1}}),
  });
  column->setObjectName(QStringLiteral("weapon-desktop"));
  return column;
}

}  // namespace zelk
