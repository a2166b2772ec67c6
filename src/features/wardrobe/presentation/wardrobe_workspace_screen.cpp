/*
 * Shows one wardrobe asset either as its editable design sheet or as a board of read-only cards,
 * depending on the section given at construction. Each refresh watches the item first. The sheet
 * section creates its view once and afterwards only updates it, while the other sections gather
 * everything they display into one snapshot and install a new board when that snapshot changes.
 * The board calls body to lay out the cards, and body reads nothing but the stored snapshot and
 * the section.
 */
#include "features/wardrobe/presentation/wardrobe_workspace_screen.h"

#include "core/state/provider_watcher.h"
#include "features/assets/presentation/asset_thumbnail_card.h"
#include "features/production_assets/presentation/design_board_parts.h"
#include "features/wardrobe/application/wardrobe_workspace_providers.h"
#include "features/wardrobe/presentation/wardrobe_detail_cards.h"
#include "features/wardrobe/presentation/wardrobe_poster_view.h"
#include "shared/widgets/themed_label.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

const QString kWardrobeIcon = QStringLiteral("production_checkroom_outlined");
const QString kNoComponents = QStringLiteral("Belum ada komponen tersimpan.");

QWidget* wardrobeNotesLabel(const QString& text) {
  auto* label = new ThemedLabel(text, 13, 400, primaryText);
  label->setObjectName(QStringLiteral("wardrobe-notes"));
  label->setWordWrap(true);
  return label;
}

}  // namespace

WardrobeWorkspaceScreen::WardrobeWorkspaceScreen(ProviderContainer& providers, QString assetId, QString section,
                                                 QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_section(std::move(section)),
      m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("wardrobe-workspace"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  // Comes last because refresh adds its content to the layout, which must exist by then.
  m_watcher->refreshNow();
}

// Runs at construction and again through the watcher's callback, so each path has to cope with
// content that is already in place.
void WardrobeWorkspaceScreen::refresh() {
  const AsyncValue<std::optional<WardrobeModel>> loaded = m_watcher->watch(wardrobeWorkspaceProvider(m_assetId));
  // Two kinds of absence become one here: no value from the provider, and a value that says there
  // is no item. Both appear as none from here on.
  std::optional<WardrobeModel> wardrobe = loaded.valueOrNull() != nullptr ? *loaded.valueOrNull() : std::nullopt;
  if (m_section == QLatin1String("Sheet")) {
    // The view is kept across refreshes, since making a new one would discard its state, such as a
    // text being typed.
    if (m_poster == nullptr) {
      m_poster = new WardrobePosterView(m_providers, m_assetId, wardrobe);
      m_layout->addWidget(m_poster);
    } else {
      m_poster->setWardrobe(wardrobe);
    }
    // Leaves before the details and the package root are watched, as the sheet uses neither.
    return;
  }
  const AsyncValue<WardrobeWorkspaceData> details = m_watcher->watch(wardrobeWorkspaceDetailsProvider(m_assetId));
  // Missing details are replaced by empty data, so the board appears at once with the cards' empty
  // texts and is rebuilt when the data arrives.
  Shown shown{std::move(wardrobe),
              details.valueOrNull() != nullptr ? *details.valueOrNull() : WardrobeWorkspaceData::empty(),
              watchedPackageRoot(*m_watcher)};
  // A refresh that brings the same content keeps the present board and its widgets. The test for a
  // board covers the case where none has been installed yet.
  if (m_shown == shown && m_board != nullptr) return;
  m_shown = std::move(shown);

  // Refers into m_shown, so it can only be taken after the new snapshot is stored. The local item
  // was moved from above and must not be used any more.
  const std::optional<WardrobeModel>& model = m_shown->wardrobe;
  // Without an item the header reads "Wardrobe" over "Wardrobe Detail"; an item with a blank
  // category keeps its name and gets the same second line.
  auto* header =
      new BoardHeader(m_providers, m_assetId, kWardrobeIcon, model ? model->name : QStringLiteral("Wardrobe"),
                      model && !model->category.isEmpty() ? model->category : QStringLiteral("Wardrobe Detail"));
  // The board keeps a function, not a finished widget, and passes it the width mode. body
  // dereferences m_shown, so the snapshot has to be stored before this point.
  m_board = DesignBoard::install(m_layout, m_board,
                                 new DesignBoard(header, [this](bool desktop) { return body(desktop); }));
}

// Requires a stored snapshot. Every call makes new cards, and the references below are used only
// while the cards are being made.
QWidget* WardrobeWorkspaceScreen::body(bool desktop) const {
  const Shown& shown = *m_shown;
  const std::optional<WardrobeModel>& wardrobe = shown.wardrobe;
  const WardrobeWorkspaceData& data = shown.data;
  const WardrobeReferenceGroups groups = wardrobeReferenceGroups(data.references);
  const QString& root = shown.packageRoot;
  const auto thumbnail = [this] {
    return new AssetThumbnailCard(m_providers, m_assetId, QStringLiteral("Product View"), kWardrobeIcon, 0.8);
  };
  const QString closeUpEmpty = QStringLiteral("Belum ada referensi close-up yang ditautkan.");

  // Tested before the section, so a narrow board shows the same seven cards for References and
  // Variants as for any other section.
  if (!desktop) {
    auto* column = boardColumn({thumbnail(),
                                wardrobeSpecificationCard(wardrobeSpecificationTexts(wardrobe),
                                                          QStringLiteral("Specification"), {}),
                                wardrobeComponentsCard(data.components, QStringLiteral("Components"), kNoComponents),
                                wardrobeColorPaletteCard(data.colors),
                                wardrobeMaterialCard(data.components, QStringLiteral("Material / Fabric")),
                                wardrobeVariantsCard(data.variants), wardrobeReferencesCard(data.references)});
    column->setObjectName(QStringLiteral("wardrobe-compact"));
    return column;
  }
  // Shows both reference groups and nothing else. Here the first gallery has one empty text for
  // all cases, unlike the full board below.
  if (m_section == QLatin1String("References")) {
    auto* column = boardColumn({wardrobeReferenceGalleryCard(QStringLiteral("Orthographic Garment Views"),
                                                             groups.orthographic,
                                                             QStringLiteral("Belum ada referensi tersimpan."), root),
                                wardrobeReferenceGalleryCard(QStringLiteral("Close Up Detail"), groups.closeUp,
                                                             closeUpEmpty, root)});
    column->setObjectName(QStringLiteral("wardrobe-section-references"));
    return column;
  }
  if (m_section == QLatin1String("Variants")) {
    auto* column = boardColumn({wardrobeVariantsCard(data.variants)});
    column->setObjectName(QStringLiteral("wardrobe-section-variants"));
    return column;
  }
  auto* picture = thumbnail();
  // Goes with the share of 0 in the first row: the picture keeps its 320 pixels and the
  // specification card takes the rest.
  picture->setFixedWidth(320);
  // Separates having no references at all from having only close-ups. With two references that are
  // both of type texture the list is not empty but the orthographic group is, so the second text
  // appears.
  const QString orthographicEmpty =
      data.references.empty() ? QStringLiteral("Belum ada referensi tersimpan.")
                              : QStringLiteral("Belum ada tampak front, side, back, atau inside yang ditautkan.");
  // A missing item and an item without notes lead to the same text, so the panel is never blank.
  const QString notes = wardrobe && !wardrobe->notes.isEmpty()
                            ? wardrobe->notes
                            : QStringLiteral("Belum ada dimensi atau catatan konstruksi tersimpan.");
  // The full board, for every section not handled above. Accessories are filtered from the same
  // component list, so a component of that kind appears in both the components card and the
  // accessories card, and its material counts in the material card too.
  auto* column = boardColumn({
      boardRow({{wardrobeSpecificationCard(wardrobeSpecificationTexts(wardrobe), QStringLiteral("Outfit Concept"),
                                           wardrobe ? wardrobe->description : QString()),
                 2},
                {picture, 0}}),
      boardRow({{wardrobeReferenceGalleryCard(QStringLiteral("Orthographic Garment Views"), groups.orthographic,
                                              orthographicEmpty, root),
                 2},
                {wardrobeComponentsCard(data.components, QStringLiteral("Wardrobe Components"), kNoComponents), 1}}),
      boardRow({{wardrobeMaterialCard(data.components, QStringLiteral("Material & Fabric")), 1},
                {wardrobeColorPaletteCard(data.colors), 1},
                {wardrobeComponentsCard(wardrobeAccessories(data.components), QStringLiteral("Accessories"),
                                        QStringLiteral("Belum ada aksesori tersimpan.")),
                 1}}),
      boardRow({{wardrobeBoardPanel(wardrobeNotesLabel(notes)), 1}, {wardrobeVariantsCard(data.variants), 1}}),
      wardrobeReferenceGalleryCard(QStringLiteral("Close Up Detail"), groups.closeUp, closeUpEmpty, root),
  });
  column->setObjectName(QStringLiteral("wardrobe-desktop"));
  return column;
}

}  // namespace zelk
