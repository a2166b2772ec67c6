/*
 * Carries out, reverses and rebuilds the undoable edits of a character. Each command checks that
 * the character is stored in its own project before it writes through the shared repository. A
 * rename changes just the name on the stored row and then moves the lore links, while the two
 * updates write whole before and after snapshots. The keys written by payload() are the ones
 * fromRecord reads back, so the two must change together. registerCharacterCommandTypes ties the
 * type names to those fromRecord functions for one session.
 */
#include "features/character/application/character_commands.h"

#include "database/project/project_database.h"
#include "features/character/application/character_payloads.h"
#include "features/character/application/lore_link_retargeting.h"
#include "features/character/data/character_repository.h"
#include "project_store/commands/command_history_record.h"
#include "project_store/commands/command_type_registry.h"
#include "project_store/persistence/project_session_services.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// The same text that storeIdentityWith gives a fresh command, so a rebuilt one is labelled alike;
// fromRecord uses it in place of the record's label.
const QString kUpdateIdentityLabel = QStringLiteral("Update Character Identity");

// A missing key, a null and a value of another type are all refused, but an empty string passes.
// find() on JSON that is not an object yields end(), so a payload that is an array or null is
// refused here too.
QString requiredPayloadText(const Json& payload, const char* key) {
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_string()) {
    throw CharacterPayloadTypeError(QStringLiteral("\"%1\" must be text").arg(QLatin1String(key)));
  }
  return toQString(found->get<std::string>());
}

// The result points into `payload` and is valid only as long as that JSON lives; the callers
// convert it to a model at once.
const Json& requiredPayloadObject(const Json& payload, const char* key) {
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_object()) {
    throw CharacterPayloadTypeError(QStringLiteral("\"%1\" must be an object").arg(QLatin1String(key)));
  }
  return *found;
}

}  // namespace

// The base class is initialised before the members, so the label is built from oldName before that
// string is moved into m_oldName. An old name of "Ann" gives "Rename Ann".
RenameCharacterCommand::RenameCharacterCommand(QString characterId, QString id, QString newName, QString oldName,
                                               QString projectId, std::shared_ptr<CharacterRepository> repository,
                                               std::shared_ptr<LoreLinkRetargeting> loreLinks)
    : BaseCommand(std::move(id), std::move(projectId), QStringLiteral("Rename ") + oldName),
      m_characterId(std::move(characterId)),
      m_newName(std::move(newName)),
      m_oldName(std::move(oldName)),
      m_repository(std::move(repository)),
      m_loreLinks(std::move(loreLinks)) {}

Json RenameCharacterCommand::payload() const {
  return Json{{"characterId", toStd(m_characterId)}, {"oldName", toStd(m_oldName)}, {"newName", toStd(m_newName)}};
}

// Names the value an undo puts back. fromRecord does not read it: rebuilding needs both names,
// which payload() holds.
Json RenameCharacterCommand::undoPayload() const {
  return Json{{"characterId", toStd(m_characterId)}, {"name", toStd(m_oldName)}};
}

QCoro::Task<void> RenameCharacterCommand::execute() { return renameTo(m_newName, true); }
QCoro::Task<void> RenameCharacterCommand::undo() { return renameTo(m_oldName, false); }

// Serves both directions. `target` is taken by value because the coroutine can suspend and still
// needs the text afterwards.
QCoro::Task<void> RenameCharacterCommand::renameTo(QString target, bool refuseTakenName) {
  // Read anew at each run instead of kept in the command, so an undo puts back the name without
  // also restoring old values of the other fields.
  const std::optional<CharacterModel> current = m_repository->getCharacter(m_characterId);
  if (!current || current->projectId != projectId()) throw StateError(kCharacterUnavailableMessage);
  // Outer spaces do not count as a different name. Going from "Ann" to "Ann " still writes the new
  // display name, but asks nothing about links and moves none.
  const bool namesDiffer = m_oldName.trimmed() != m_newName.trimmed();
  if (refuseTakenName && namesDiffer) {
    // Asked before the write, so a refusal leaves both the character and the links as they were.
    // An undo skips the question, since it returns to the name the character had.
    LoreLinkTargetQuery query{m_repository->database(), projectId(), target.trimmed()};
    const bool taken = co_await m_loreLinks->isLinkTarget(std::move(query));
    if (taken) {
      throw StateError(QStringLiteral("Another lore entity is already linked as \"%1\"").arg(target.trimmed()));
    }
  }
  CharacterModel renamed = *current;
  renamed.displayName = target;
  {
    // The question above may have waited.
    const sql::HeldTransactionEntry held = m_repository->database().enterHeldTransaction();
    // The block ends the held entry right after this one write, before the coroutine can suspend
    // again for the links.
    m_repository->updateCharacter(renamed);
  }
  if (!namesDiffer) co_return;
  // Picks the name being left behind as the one opposite to the target. With old "Ann" and new
  // "Beth", execute has target "Beth" and picks "Ann"; undo has target "Ann" and picks "Beth". The
  // names are known to differ here, so the comparison cannot be ambiguous.
  LoreLinkRetarget request{m_repository->database(), target == m_oldName ? m_newName : m_oldName, projectId(),
                           target};
  co_await m_loreLinks->retargetOccurrences(std::move(request));
}

std::shared_ptr<RenameCharacterCommand> RenameCharacterCommand::fromRecord(
    const CommandHistoryRecord& record, std::shared_ptr<CharacterRepository> repository,
    std::shared_ptr<LoreLinkRetargeting> loreLinks) {
  // The label is not taken from the record; the constructor derives it again from the old name.
  return std::make_shared<RenameCharacterCommand>(
      requiredPayloadText(record.payload, "characterId"), record.id, requiredPayloadText(record.payload, "newName"),
      requiredPayloadText(record.payload, "oldName"), record.projectId, std::move(repository), std::move(loreLinks));
}

UpdateCharacterCommand::UpdateCharacterCommand(QString id, QString projectId, QString label,
                                               std::shared_ptr<CharacterRepository> repository,
                                               CharacterModel before, CharacterModel after)
    : BaseCommand(std::move(id), std::move(projectId), std::move(label)),
      m_repository(std::move(repository)),
      m_before(std::move(before)),
      m_after(std::move(after)) {}

Json UpdateCharacterCommand::payload() const {
  return Json{{"characterId", toStd(m_after.assetId)},
              {"old", characterToData(m_before)},
              {"new", characterToData(m_after)}};
}

Json UpdateCharacterCommand::undoPayload() const { return characterToData(m_before); }

// Shared by execute and undo, which differ only in the snapshot they pass. The whole snapshot goes
// to the repository, not just the fields that changed between the two.
void UpdateCharacterCommand::apply(const CharacterModel& target) {
  // Both snapshots must describe one character; otherwise execute would change one and undo
  // another. The project is checked on the target itself, as the snapshot carries its own project
  // id.
  if (target.projectId != projectId() || m_before.assetId != m_after.assetId) {
    throw StateError(QStringLiteral("Character update does not belong to active project"));
  }
  // The character may have been deleted since the command was made or stored, so it is looked up
  // again before the write.
  const std::optional<CharacterModel> current = m_repository->getCharacter(target.assetId);
  if (!current || current->projectId != projectId()) throw StateError(kCharacterUnavailableMessage);
  m_repository->updateCharacter(target);
}

QCoro::Task<void> UpdateCharacterCommand::execute() {
  apply(m_after);
  // Makes this a coroutine although nothing is awaited, so an exception from apply reaches the
  // caller through the awaited task.
  co_return;
}

QCoro::Task<void> UpdateCharacterCommand::undo() {
  apply(m_before);
  co_return;
}

std::shared_ptr<UpdateCharacterCommand> UpdateCharacterCommand::fromRecord(
    const CommandHistoryRecord& record, std::shared_ptr<CharacterRepository> repository) {
  // Both snapshots are read in full before a command exists, so a damaged record throws here and
  // not later during an undo.
  CharacterModel before = characterFromData(requiredPayloadObject(record.payload, "old"));
  CharacterModel after = characterFromData(requiredPayloadObject(record.payload, "new"));
  return std::make_shared<UpdateCharacterCommand>(record.id, record.projectId, record.label, std::move(repository),
                                                  std::move(before), std::move(after));
}

UpdateCharacterIdentityCommand::UpdateCharacterIdentityCommand(QString id, QString projectId, QString label,
                                                               std::shared_ptr<CharacterRepository> repository,
                                                               CharacterIdentityProfile before,
                                                               CharacterIdentityProfile after)
    : BaseCommand(std::move(id), std::move(projectId), std::move(label)),
      m_repository(std::move(repository)),
      m_before(std::move(before)),
      m_after(std::move(after)) {}

Json UpdateCharacterIdentityCommand::payload() const {
  return Json{{"characterId", toStd(m_after.characterId)},
              {"old", characterIdentityToData(m_before)},
              {"new", characterIdentityToData(m_after)}};
}

Json UpdateCharacterIdentityCommand::undoPayload() const { return characterIdentityToData(m_before); }

// Works as UpdateCharacterCommand::apply does, but for the identity profile.
void UpdateCharacterIdentityCommand::apply(const CharacterIdentityProfile& target) {
  if (m_before.characterId != m_after.characterId) {
    throw StateError(QStringLiteral("Identity update targets different characters"));
  }
  // The profile's data names a character but no project, so the project is checked through the
  // character it belongs to.
  const std::optional<CharacterModel> current = m_repository->getCharacter(target.characterId);
  if (!current || current->projectId != projectId()) throw StateError(kCharacterUnavailableMessage);
  m_repository->updateIdentity(target);
}

QCoro::Task<void> UpdateCharacterIdentityCommand::execute() {
  apply(m_after);
  co_return;
}

QCoro::Task<void> UpdateCharacterIdentityCommand::undo() {
  apply(m_before);
  co_return;
}

std::shared_ptr<UpdateCharacterIdentityCommand> UpdateCharacterIdentityCommand::fromRecord(
    const CommandHistoryRecord& record, std::shared_ptr<CharacterRepository> repository) {
  CharacterIdentityProfile before = characterIdentityFromData(requiredPayloadObject(record.payload, "old"));
  CharacterIdentityProfile after = characterIdentityFromData(requiredPayloadObject(record.payload, "new"));
  return std::make_shared<UpdateCharacterIdentityCommand>(record.id, record.projectId, kUpdateIdentityLabel,
                                                          std::move(repository), std::move(before),
                                                          std::move(after));
}

void registerCharacterCommandTypes(CommandTypeRegistry& registry, const ProjectSessionScope& scope, const Clock& clock,
                                   std::shared_ptr<LoreLinkRetargeting> loreLinks) {
  // One repository serves all three factories. The lambdas hold it by shared pointer, so it lives
  // as long as the registry keeps them or a rebuilt command uses it.
  auto repository =
      std::make_shared<CharacterRepository>(scope.database, scope.projectId, scope.package.root(), clock);
  // The type strings here must equal what commandType() returns in each class, as a record is
  // matched to its factory by that text.
  registry.registerType(QStringLiteral("character.rename"),
                        [repository, loreLinks](const CommandHistoryRecord& record) -> std::shared_ptr<AppCommand> {
                          return RenameCharacterCommand::fromRecord(record, repository, loreLinks);
                        });
  registry.registerType(QStringLiteral("character.update"),
                        [repository](const CommandHistoryRecord& record) -> std::shared_ptr<AppCommand> {
                          return UpdateCharacterCommand::fromRecord(record, repository);
                        });
  registry.registerType(QStringLiteral("character.identity.update"),
                        [repository](const CommandHistoryRecord& record) -> std::shared_ptr<AppCommand> {
                          return UpdateCharacterIdentityCommand::fromRecord(record, repository);
                        });
}

}  // namespace zelk
