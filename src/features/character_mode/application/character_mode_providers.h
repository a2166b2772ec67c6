#pragma once
// What the mode views read: a character's modes, the mode picked in this run
// of the app, the remembered one, a mode's loadout and the pick events.
// The asynchronous ones answer for the open session only (empty or none
// without one) and are read again when the session changes.
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "database/project/tables/character_loadout_entries.h"
#include "features/assets/application/project_assets_provider.h"
#include "features/character_mode/domain/character_mode_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class ProviderContainer;

QCoro::Task<std::vector<CharacterMode>> loadCharacterModes(Ref ref, QString characterId);
QCoro::Task<std::optional<QString>> loadLastUsedCharacterMode(Ref ref, QString characterId);
QCoro::Task<std::vector<db::CharacterLoadoutEntry>> loadCharacterModeLoadout(Ref ref, QString modeId);

inline const FutureProviderFamily<std::vector<CharacterMode>, QString> characterModesProvider{"characterModesProvider",
                                                                                              loadCharacterModes};
inline const FutureProviderFamily<std::optional<QString>, QString> lastUsedCharacterModeProvider{
    "lastUsedCharacterModeProvider", loadLastUsedCharacterMode};
inline const FutureProviderFamily<std::vector<db::CharacterLoadoutEntry>, QString> characterModeLoadoutProvider{
    "characterModeLoadoutProvider", loadCharacterModeLoadout};

using SelectedModeController = StateController<std::optional<QString>>;
// Held in memory for the whole run of the app, across projects; never
// written to the database.
inline const NotifierProviderFamily<SelectedModeController, QString> selectedCharacterModeProvider{
    "selectedCharacterModeProvider",
    [](QString) { return std::make_shared<SelectedModeController>([](Ref) { return std::optional<QString>{}; }); }};

// Each pick is a new event, even of the mode already shown: the value has
// no equality, so every one is told.
struct CharacterModeChanged {};
using CharacterModeChangedController = StateController<std::optional<CharacterModeChanged>>;
inline const NotifierProviderFamily<CharacterModeChangedController, QString> characterModeChangedProvider{
    "characterModeChangedProvider", [](QString) {
      return std::make_shared<CharacterModeChangedController>(
          [](Ref) { return std::optional<CharacterModeChanged>{}; });
    },
    ProviderOptions{.alwaysNotify = true}};

// The mode a character shows: the wanted id (the selection, else the
// remembered mode) when listed, else the first default mode, else the first.
std::optional<CharacterMode> shownCharacterMode(const std::vector<CharacterMode>& modes,
                                                const std::optional<QString>& selected,
                                                const std::optional<QString>& remembered);

// Selects the mode, stores a pick event and, with a project open, starts
// remembering it without waiting (a failure goes to diagnostics).
void pickCharacterMode(ProviderContainer& providers, const QString& characterId, const QString& modeId);

}  // namespace zelk
