/*
 * Shows the loadout entries of one mode, limited to the slots the card was given, and opens the
 * editor for them. Each refresh watches the mode's loadout and the project's assets and replaces
 * the whole content, so a change in either redraws the card. The loadout decides between an error,
 * a loading text and the rows, while the assets only supply the names shown in them. The edit
 * button starts a coroutine that waits for the assets and then runs the dialog.
 */
#include "features/character_mode/presentation/mode_loadout_card.h"

#include "core/async/launch_action.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_text_colours.h"
#include "features/character_mode/application/character_mode_providers.h"
#include "features/character_mode/presentation/character_mode_parts.h"
#include "features/character_mode/presentation/loadout_editor_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

ModeLoadoutCard::ModeLoadoutCard(ProviderContainer& providers, CharacterMode mode, QString title,
                                 std::vector<LoadoutSlot> slots)
    : m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_mode(std::move(mode)),
      m_title(std::move(title)),
      m_slots(std::move(slots)),
      m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("mode-loadout-card"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  // Comes after the members are set, as refresh reads the mode, title and slots and adds to the
  // layout.
  m_watcher->refreshNow();
}

void ModeLoadoutCard::refresh() {
  const auto loadout = m_watcher->watch(characterModeLoadoutProvider(m_mode.id));
  const auto assetsState = m_watcher->watch(projectAssetsProvider);
  const std::vector<db::Asset> noAssets;
  // While the assets are loading or have failed, the rows are drawn against an empty list instead
  // of being held back. The empty list is a named local so that the reference stays valid to the
  // end of refresh.
  const std::vector<db::Asset>& assets =
      assetsState.hasValue() && !assetsState.isError() ? *assetsState.valueOrNull() : noAssets;
  // No return lies between here and the new card, so m_content is replaced in the same call and
  // needs no reset to null.
  if (m_content) {
    m_content->hide();
    m_content->deleteLater();
  }
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // A failed reload says so rather than leaving the entries it last read.
  if (loadout.isError()) {
    auto* error = modeWrappedText(QStringLiteral("Loadout error: ") + async::failureMessage(loadout.errorOrNull()),
                                  13, QFont::Normal, dangerText);
    error->setObjectName(QStringLiteral("mode-loadout-error"));
    layout->addWidget(error);
  } else if (!loadout.hasValue()) {
    layout->addWidget(modeWrappedText(QStringLiteral("Loading loadout…"), 13, QFont::Normal, secondaryText));
  } else {
    const std::vector<db::CharacterLoadoutEntry>& entries = *loadout.valueOrNull();
    auto* heading = modeWrappedText(m_title.toUpper() + QStringLiteral(": ") + m_mode.name, 13, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("mode-loadout-heading"));
    layout->addWidget(heading);
    if (entries.empty()) {
      layout->addWidget(modeWrappedText(QStringLiteral("No loadout entries"), 13, QFont::Normal, secondaryText));
    }
    for (const db::CharacterLoadoutEntry& entry : entries) {
      const std::optional<LoadoutSlot> slot = parseLoadoutSlot(entry.slot());
      // Skips an entry whose slot name does not parse or whose slot belongs to another section.
      // With only the wardrobe slot in m_slots, for example, a weapon entry gets no row.
      if (!slot || std::find(m_slots.begin(), m_slots.end(), *slot) == m_slots.end()) continue;
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("mode-loadout-row-") + entry.slot());
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 2, 0, 2);
      line->addWidget(modeColumn({modeWrappedText(loadoutSlotLabel(entry.slot()), 13, QFont::DemiBold),
                                  modeWrappedText(loadoutAssetLabel(entry.assetId(), assets), 12, QFont::Normal,
                                                  secondaryText)}),
                      1);
      auto* mark = new QLabel;
      const QColor color = palette().color(QPalette::WindowText);
      mark->setPixmap(
          ZelkIcons::pixmap(entry.enabled() ? ZelkIcons::kCheck : ZelkIcons::kVisibilityOff, 18, color));
      mark->setAccessibleName(entry.enabled() ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
      line->addWidget(mark);
      layout->addWidget(row);
    }
    auto* edit = new QPushButton(QStringLiteral("Edit Loadout"));
    edit->setObjectName(QStringLiteral("mode-loadout-edit"));
    QPointer<ModeLoadoutCard> self(this);
    // The handler keeps its own copy of the entries, since the loadout state is local to refresh.
    // It is the full list, including entries that got no row above.
    connect(edit, &QPushButton::clicked, this, [self, entries] {
      async::launchAction(self, QStringLiteral("Edit loadout"), editLoadout(self, entries));
    });
    layout->addWidget(edit, 0, Qt::AlignRight);
  }
  m_content = new ZelkCard(body);
  m_layout->addWidget(m_content);
}

// Waits twice, for the assets and for the dialog. The card may be destroyed during the first wait,
// so self is tested again before its members are read.
QCoro::Task<void> ModeLoadoutCard::editLoadout(QPointer<ModeLoadoutCard> self,
                                               std::vector<db::CharacterLoadoutEntry> entries) {
  if (!self) co_return;
  std::vector<db::Asset> assets;
  try {
    // If this throws, assets stays empty and the editor still opens.
    assets = co_await self->m_providers.future(projectAssetsProvider);
  } catch (const std::exception&) {
    // The chooser offers what the editor makes then.
  }
  if (!self) co_return;
  auto* dialog =
      new LoadoutEditorDialog(self->m_providers, self->m_mode, self->m_slots, entries, std::move(assets), self);
  // Nothing follows this wait, so self needs no further test.
  co_await runModeDialog(dialog);
}

}  // namespace zelk
