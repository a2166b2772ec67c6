#pragma once
// The undoable changes of a character: its name, its core fields and its
// identity profile. Each works through a character repository it shares
// with the other commands of its session; the rename also moves the
// story's inline lore links from the old name to the new one.
#include "features/character/domain/character_model.h"
#include "project_store/commands/app_command.h"

#include <memory>

namespace zelk {

class Clock;
class CharacterRepository;
class CommandTypeRegistry;
class LoreLinkRetargeting;
struct CommandHistoryRecord;
struct ProjectSessionScope;

inline const QString kCharacterUnavailableMessage = QStringLiteral("Character is not available in the active project");

class RenameCharacterCommand final : public BaseCommand {
 public:
  // The label is always "Rename " and the old name.
  RenameCharacterCommand(QString characterId, QString id, QString newName, QString oldName, QString projectId,
                         std::shared_ptr<CharacterRepository> repository,
                         std::shared_ptr<LoreLinkRetargeting> loreLinks);

  QString commandType() const override { return QStringLiteral("character.rename"); }
  Json payload() const override;
  Json undoPayload() const override;
  // Refuses, before writing anything, a new name that links of another
  // lore entity already target: the rename would merge them, and its undo
  // would carry the other entity's links away.
  QCoro::Task<void> execute() override;
  QCoro::Task<void> undo() override;

  static std::shared_ptr<RenameCharacterCommand> fromRecord(const CommandHistoryRecord& record,
                                                            std::shared_ptr<CharacterRepository> repository,
                                                            std::shared_ptr<LoreLinkRetargeting> loreLinks);

 private:
  QCoro::Task<void> renameTo(QString target, bool refuseTakenName);

  QString m_characterId;
  QString m_newName;
  QString m_oldName;
  std::shared_ptr<CharacterRepository> m_repository;
  std::shared_ptr<LoreLinkRetargeting> m_loreLinks;
};

class UpdateCharacterCommand final : public BaseCommand {
 public:
  UpdateCharacterCommand(QString id, QString projectId, QString label, std::shared_ptr<CharacterRepository> repository,
                         CharacterModel before, CharacterModel after);

  QString commandType() const override { return QStringLiteral("character.update"); }
  Json payload() const override;
  Json undoPayload() const override;
  QCoro::Task<void> execute() override;
  QCoro::Task<void> undo() override;

  static std::shared_ptr<UpdateCharacterCommand> fromRecord(const CommandHistoryRecord& record,
                                                            std::shared_ptr<CharacterRepository> repository);

 private:
  void apply(const CharacterModel& target);

  std::shared_ptr<CharacterRepository> m_repository;
  CharacterModel m_before;
  CharacterModel m_after;
};

class UpdateCharacterIdentityCommand final : public BaseCommand {
 public:
  UpdateCharacterIdentityCommand(QString id, QString projectId, QString label,
                                 std::shared_ptr<CharacterRepository> repository, CharacterIdentityProfile before,
                                 CharacterIdentityProfile after);

  QString commandType() const override { return QStringLiteral("character.identity.update"); }
  Json payload() const override;
  Json undoPayload() const override;
  QCoro::Task<void> execute() override;
  QCoro::Task<void> undo() override;

  static std::shared_ptr<UpdateCharacterIdentityCommand> fromRecord(const CommandHistoryRecord& record,
                                                                    std::shared_ptr<CharacterRepository> repository);

 private:
  void apply(const CharacterIdentityProfile& target);

  std::shared_ptr<CharacterRepository> m_repository;
  CharacterIdentityProfile m_before;
  CharacterIdentityProfile m_after;
};

// Rebuilds stored "character.rename", "character.update" and
// "character.identity.update" commands over one repository of the session,
// its folders in the session's package. A record whose payload does not
// read is refused with a CharacterPayloadTypeError.
void registerCharacterCommandTypes(CommandTypeRegistry& registry, const ProjectSessionScope& scope, const Clock& clock,
                                   std::shared_ptr<LoreLinkRetargeting> loreLinks);

}  // namespace zelk
