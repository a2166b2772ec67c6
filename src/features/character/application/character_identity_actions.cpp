/*
 * Compares an edit with the character's data, wraps the difference in commands and awaits them on
 * the session's bus. The class methods hand over to coroutines that find the session, build a
 * repository and, once the store has finished, invalidate the providers that show the character.
 * The storing itself sits in applyDraftIn, storePosterTextWith and storeIdentityWith, which take
 * the session explicitly. The two free functions at the end call these directly, so container
 * users and others share the same rules.
 */
#include "features/character/application/character_identity_actions.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "features/character/application/character_commands.h"
#include "features/character/application/character_payloads.h"
#include "features/character/application/character_providers.h"
#include "features/character/application/lore_link_retargeting.h"
#include "features/character/data/character_repository.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Builds a new repository at each call. The commands share ownership of it, so it lives on with
// them after the action has ended.
std::shared_ptr<CharacterRepository> sharedRepositoryOf(ProviderContainer& providers, const ProjectSession& session) {
  return std::make_shared<CharacterRepository>(session.database(), session.manifest().projectId(),
                                               session.package().root(), *providers.read(projectClockProvider));
}

// Joins type, character and time, as in "character.rename:c1:1700000000000000". The rename and the
// update of one edit differ by their type even when the clock reads the same microsecond for both.
QString commandId(const Clock& clock, const char* type, const QString& characterId) {
  return QLatin1String(type) + QLatin1Char(':') + characterId + QLatin1Char(':') +
         QString::number(clock.now().microsecondsSinceEpoch());
}

// Stores a draft as up to two commands, the rename first. `clock` is read again after the rename
// has been awaited, so it must outlive the whole task.
QCoro::Task<void> applyDraftIn(std::shared_ptr<ProjectSession> session, const Clock* clock,
                               std::shared_ptr<LoreLinkRetargeting> loreLinks,
                               std::shared_ptr<CharacterRepository> repository, CharacterModel character,
                               CharacterIdentityDraft draft) {
  const QString projectId = session->manifest().projectId();
  CharacterModel current = character;
  if (draft.renames(character)) {
    auto rename = std::make_shared<RenameCharacterCommand>(
        character.assetId, commandId(*clock, "character.rename", character.assetId), draft.name.trimmed(),
        character.displayName, projectId, repository, std::move(loreLinks));
    // Awaited before the update is prepared. If it throws, for instance because the name is taken,
    // the rest of the draft is not stored either.
    co_await session->mutationRuntime().bus().execute(std::move(rename));
    // The update must start from the renamed row. With the old name still in its `before`
    // snapshot, undoing the update alone would already write that name back, without moving the
    // links.
    if (std::optional<CharacterModel> reread = repository->getCharacter(character.assetId)) current = *reread;
  }
  const CharacterModel edited = draft.applyTo(current);
  // Compares the same data the command would record, so a change counts only if it shows in
  // characterToData. When the draft changed nothing but the name, both sides are equal after the
  // reread and the rename stays the single undo step.
  if (characterToData(current) != characterToData(edited)) {
    auto update = std::make_shared<UpdateCharacterCommand>(commandId(*clock, "character.update", character.assetId),
                                                           projectId, QStringLiteral("Update Character"), repository,
                                                           current, edited);
    co_await session->mutationRuntime().bus().execute(std::move(update));
  }
}

QCoro::Task<void> storePosterTextWith(std::shared_ptr<ProjectSession> session, const Clock* clock,
                                      std::shared_ptr<LoreLinkRetargeting> loreLinks,
                                      std::shared_ptr<CharacterRepository> repository, QString characterId,
                                      CharacterPosterField field, QString text) {
  // The draft is built over the character as stored now, so typing into one field does not bring
  // back older values of the others.
  const std::optional<CharacterModel> character = repository->getCharacter(characterId);
  if (!character) throw StateError(QStringLiteral("The character no longer exists"));
  CharacterPosterDraft typed = characterDraftFor(*character, field, text);
  // Checked before the draft is dereferenced below; a refused text leaves here with nothing
  // stored.
  if (typed.error) throw ArgumentError(*typed.error);
  co_await applyDraftIn(std::move(session), clock, std::move(loreLinks), std::move(repository), *character,
                        std::move(*typed.draft));
}

QCoro::Task<void> applyEditIn(ProviderContainer* providers, CharacterModel character, CharacterIdentityDraft draft) {
  // Holding the shared pointer in the coroutine keeps the session alive across the awaits, even if
  // the project is closed meanwhile.
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*providers);
  if (!session) co_return;
  const QString projectId = session->manifest().projectId();
  // Copied out because `character` is moved into the call below, while the id is still needed to
  // refresh afterwards.
  const QString characterId = character.assetId;
  co_await applyDraftIn(session, providers->read(projectClockProvider), providers->read(loreLinkRetargetingProvider),
                        sharedRepositoryOf(*providers, *session), std::move(character), std::move(draft));
  // Runs after the commands have finished, so a reload sees the new values; an exception skips it.
  // The container is used here after a suspension and must still exist then.
  providers->invalidate(characterWorkspaceProvider(characterId));
  providers->invalidate(characterControllerProvider(projectId));
}

QCoro::Task<void> storePosterTextIn(ProviderContainer* providers, QString characterId, CharacterPosterField field,
                                    QString text) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*providers);
  // Unlike applyEditIn and updateIn, which return quietly, this fails, so the caller learns that
  // the typed text was not stored.
  if (!session) throw StateError(QStringLiteral("No project is open."));
  const QString projectId = session->manifest().projectId();
  co_await storePosterTextWith(session, providers->read(projectClockProvider),
                               providers->read(loreLinkRetargetingProvider), sharedRepositoryOf(*providers, *session),
                               characterId, field, std::move(text));
  providers->invalidate(characterWorkspaceProvider(characterId));
  providers->invalidate(characterControllerProvider(projectId));
}

// Replaces the stored profile with `profile`, or, without one, only its notes.
QCoro::Task<void> storeIdentityWith(std::shared_ptr<CharacterRepository> repository,
                                    std::shared_ptr<ProjectSession> session,
                                    std::optional<CharacterIdentityProfile> profile, QString characterId,
                                    QString notes) {
  // The stored profile becomes the command's `before`, so an undo returns to what was stored at
  // this moment and not to what a screen had loaded.
  const std::optional<CharacterIdentityProfile> stored = repository->getIdentity(characterId);
  if (!stored) throw StateError(kIdentityProfileNotFoundMessage);
  if (!profile) {
    // Starting from the stored profile keeps its locks: with faceLock set and notes "a", storing
    // "b" changes the notes alone. When a profile is passed in, `notes` is ignored.
    profile = *stored;
    profile->notes = std::move(notes);
  }
  // Nothing is compared here, so an unchanged profile also goes to the bus as a command.
  auto command = std::make_shared<UpdateCharacterIdentityCommand>(
      uuidV4(), session->manifest().projectId(), QStringLiteral("Update Character Identity"), repository, *stored,
      std::move(*profile));
  co_await session->mutationRuntime().bus().execute(std::move(command));
}

QCoro::Task<void> storeIdentityIn(ProviderContainer* providers, std::shared_ptr<ProjectSession> session,
                                  std::optional<CharacterIdentityProfile> profile, QString characterId, QString notes) {
  co_await storeIdentityWith(sharedRepositoryOf(*providers, *session), session, std::move(profile), characterId,
                             std::move(notes));
  // Refreshes the identity alone; the core fields and the project's character list are not touched
  // by this command.
  providers->invalidate(characterIdentityProvider(characterId));
}

QCoro::Task<void> updateIn(ProviderContainer* providers, CharacterIdentityProfile profile) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*providers);
  if (!session) co_return;
  // Taken before the call, since reading the id in the same argument list that moves the profile
  // could find it already emptied.
  const QString characterId = profile.characterId;
  co_await storeIdentityIn(providers, session, std::move(profile), characterId, QString());
}

QCoro::Task<void> updateNotesIn(ProviderContainer* providers, std::weak_ptr<ProjectSession> weak, QString characterId,
                                QString notes) {
  // Locks the session the notes were written for, instead of asking for the open one, so late
  // notes cannot land in a project opened since.
  const std::shared_ptr<ProjectSession> session = weak.lock();
  if (!session) throw StateError(QStringLiteral("No project is open."));
  co_await storeIdentityIn(providers, session, std::nullopt, std::move(characterId), std::move(notes));
}

}  // namespace

QCoro::Task<void> storeCharacterNotes(std::shared_ptr<ProjectSession> session, const Clock* clock,
                                      QString characterId, QString notes) {
  // Both `session` and `clock` are dereferenced without a check, so the caller must pass neither
  // as null.
  auto repository = std::make_shared<CharacterRepository>(session->database(), session->manifest().projectId(),
                                                          session->package().root(), *clock);
  co_await storeIdentityWith(std::move(repository), session, std::nullopt, std::move(characterId), std::move(notes));
}

QCoro::Task<void> storeCharacterPosterText(std::shared_ptr<ProjectSession> session, const Clock* clock,
                                           std::shared_ptr<LoreLinkRetargeting> loreLinks, QString characterId,
                                           CharacterPosterField field, QString text) {
  // Built before the next statement, which moves `session` away.
  auto repository = std::make_shared<CharacterRepository>(session->database(), session->manifest().projectId(),
                                                          session->package().root(), *clock);
  co_await storePosterTextWith(std::move(session), clock, std::move(loreLinks), std::move(repository),
                               std::move(characterId), field, std::move(text));
}

// Not a coroutine itself: it passes the container pointer on by value, so the short-lived actions
// object may be gone while the task is still suspended. The other methods do the same.
QCoro::Task<void> CharacterIdentityActions::applyEdit(CharacterModel character, CharacterIdentityDraft draft) {
  return applyEditIn(m_providers, std::move(character), std::move(draft));
}

QCoro::Task<void> CharacterIdentityActions::storePosterText(QString characterId, CharacterPosterField field,
                                                           QString text) {
  return storePosterTextIn(m_providers, std::move(characterId), field, std::move(text));
}

QCoro::Task<void> CharacterIdentityActions::update(CharacterIdentityProfile profile) {
  return updateIn(m_providers, std::move(profile));
}

QCoro::Task<void> CharacterIdentityActions::updateNotes(std::weak_ptr<ProjectSession> session, QString characterId,
                                                        QString notes) {
  return updateNotesIn(m_providers, std::move(session), std::move(characterId), std::move(notes));
}

}  // namespace zelk
