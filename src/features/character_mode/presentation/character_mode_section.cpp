/*
 * Rebuilds its whole content from provider state each time the watcher calls back: an error card,
 * a busy bar, an empty state with a create button, or the mode selector with its cards. No widget
 * is updated in place, so a user's pick is written to the providers and not to the view. Creating
 * a mode runs as a coroutine that holds only a guarded pointer to the section, and it tests that
 * pointer again after waiting for the name. The old content is replaced under a layout that stays
 * for the section's lifetime.
 */
#include "features/character_mode/presentation/character_mode_section.h"

#include "core/async/launch_action.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_text_colours.h"
#include "features/character_mode/application/character_mode_actions.h"
#include "features/character_mode/application/character_mode_providers.h"
#include "features/character_mode/presentation/character_mode_parts.h"
#include "features/character_mode/presentation/mode_detail_cards.h"
#include "features/character_mode/presentation/mode_loadout_card.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Stored as item data beside the mode ids to mark the create entry, so it must not equal the id of
// a mode.
const QString kCreateValue = QStringLiteral("__create__");

}  // namespace

CharacterModeSection::CharacterModeSection(ProviderContainer& providers, QString characterId, QString title,
                                           std::vector<LoadoutSlot> slots, bool showModeDetails, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_characterId(std::move(characterId)),
      m_title(std::move(title)),
      m_slots(std::move(slots)),
      m_showModeDetails(showModeDetails),
      m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("character-mode-section"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  // Asked for last, because the watcher is constructed before the id, slots and layout that
  // refresh() reads.
  m_watcher->refreshNow();
}

void CharacterModeSection::refresh() {
  // All three providers are read before any branch, so the set that is watched does not depend on
  // which state ends up on screen.
  const auto modes = m_watcher->watch(characterModesProvider(m_characterId));
  const std::optional<QString> selected = m_watcher->watch(selectedCharacterModeProvider(m_characterId));
  const auto remembered = m_watcher->watch(lastUsedCharacterModeProvider(m_characterId));
  if (m_content) {
    // A rebuild can start from a signal of a widget inside the old content, such as the selector,
    // so deletion waits for the event loop. Hiding it first keeps the old and new content from
    // showing together until then.
    m_content->hide();
    m_content->deleteLater();
  }
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  QPointer<CharacterModeSection> self(this);
  // A failed reload says so rather than leaving the list it last read,
  // which may name modes that are gone.
  if (modes.isError()) {
    // In a card where the modes would be, as the empty state stands.
    auto* error =
        modeWrappedText(QStringLiteral("Mode error: ") + async::failureMessage(modes.errorOrNull()), 13,
                        QFont::Normal, dangerText);
    error->setObjectName(QStringLiteral("mode-error"));
    auto* card = new ZelkCard(error);
    card->setObjectName(QStringLiteral("mode-error-card"));
    layout->addWidget(card);
  } else if (!modes.hasValue()) {
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("mode-loading"));
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(4);
    layout->addWidget(progress);
  } else {
    const std::vector<CharacterMode>& list = *modes.valueOrNull();
    // A provider that has no value yet and one whose value is "no remembered mode" both become
    // nullopt here, so the list can be shown without waiting for the remembered id.
    const std::optional<QString> rememberedId =
        remembered.valueOrNull() != nullptr ? *remembered.valueOrNull() : std::nullopt;
    const std::optional<CharacterMode> shown = shownCharacterMode(list, selected, rememberedId);
    if (!shown) {
      auto* body = modeColumn({modeWrappedText(QStringLiteral("No Character Mode"), 16, QFont::DemiBold),
                               modeWrappedText(QStringLiteral("Create a mode to configure this character."), 13,
                                               QFont::Normal, secondaryText)},
                              6);
      auto* create = new QPushButton(QStringLiteral("Create Mode"));
      create->setObjectName(QStringLiteral("mode-empty-create"));
      connect(create, &QPushButton::clicked, this,
              [self] { async::launchAction(self, QStringLiteral("Create mode"), createMode(self)); });
      body->layout()->addWidget(create);
      auto* card = new ZelkCard(body);
      card->setObjectName(QStringLiteral("mode-empty-state"));
      layout->addWidget(card);
    } else {
      auto* selector = new QWidget;
      selector->setObjectName(QStringLiteral("character-mode-selector"));
      auto* line = new QHBoxLayout(selector);
      line->setContentsMargins(0, 0, 0, 0);
      line->addWidget(modeWrappedText(QStringLiteral("MODE"), 12, QFont::DemiBold, secondaryText));
      auto* combo = new QComboBox;
      combo->setObjectName(QStringLiteral("character-mode-combo"));
      combo->setPlaceholderText(QStringLiteral("No mode"));
      // Stays -1, which shows the placeholder, unless the shown mode is found in the list. The
      // count is read before the item is added, so it is that item's index: with modes A, B, C and
      // B shown, current is 1 and the create entry lands at index 3.
      int current = -1;
      for (const CharacterMode& mode : list) {
        if (mode.id == shown->id) current = combo->count();
        combo->addItem(mode.name, mode.id);
      }
      combo->addItem(QStringLiteral("+ Create Mode"), kCreateValue);
      combo->setCurrentIndex(current);
      const QString characterId = m_characterId;
      ProviderContainer* providers = &m_providers;
      // activated fires for a user's choice and not for setCurrentIndex, so putting the index back
      // below does not run this handler again.
      connect(combo, &QComboBox::activated, this, [self, combo, current, characterId, providers](int index) {
        const QString value = combo->itemData(index).toString();
        if (value == kCreateValue) {
          // The create entry is an action and not a mode, so the selector returns to the mode on
          // show; cancelling the dialog then leaves it right.
          combo->setCurrentIndex(current);
          async::launchAction(self, QStringLiteral("Create mode"), createMode(self));
          return;
        }
        pickCharacterMode(*providers, characterId, value);
      });
      line->addWidget(combo, 1);
      layout->addWidget(selector);
      layout->addWidget(new ModeLoadoutCard(m_providers, *shown, m_title, m_slots));
      if (m_showModeDetails) {
        layout->addWidget(new IdentityOverrideEditor(m_providers, shown->id));
        layout->addWidget(new ModeReferencesCard(m_providers, shown->id));
      }
    }
  }
  m_content = content;
  m_layout->addWidget(m_content);
}

// Static and given a QPointer, so the coroutine frame holds no bare this that could dangle while
// the dialog is open.
QCoro::Task<void> CharacterModeSection::createMode(QPointer<CharacterModeSection> self) {
  if (!self) co_return;
  const std::optional<QString> name =
      co_await promptText(self, QStringLiteral("create-mode-dialog"), QStringLiteral("Create Character Mode"),
                          QStringLiteral("Mode name"), QStringLiteral("Create"));
  // The section may have been destroyed while the prompt was open. A cancelled prompt gives no
  // name and a blank one gives an empty name; neither creates a mode.
  if (!self || !name || name->isEmpty()) co_return;
  try {
    co_await CharacterModeActions(self->m_providers).create(self->m_characterId, *name);
  } catch (const std::exception&) {
    modeNotice(self, QStringLiteral("Mode creation failed: ") + modeFailureMessage());
  }
}

}  // namespace zelk
