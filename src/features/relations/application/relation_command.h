#pragma once
// The undoable creation and deletion of one relation between two assets.
// Both refuse a relation of another project, or one from an asset to
// itself, before they write anything, on undo as on execute.
#include "features/relations/domain/asset_relation.h"
#include "project_store/commands/app_command.h"

#include <memory>

namespace zelk {

class CommandTypeRegistry;
class ProjectDatabase;
class RelationRepositoryImpl;
struct CommandHistoryRecord;

class RelationCommand final : public BaseCommand {
 public:
  enum class Kind { create, remove };

  RelationCommand(Kind kind, QString id, QString projectId, AssetRelation relation,
                  std::shared_ptr<RelationRepositoryImpl> repository);
  // The deletion of `relation`.
  RelationCommand(QString id, QString projectId, AssetRelation relation,
                  std::shared_ptr<RelationRepositoryImpl> repository);
  // The creation of a new relation with a fresh UUID, made now in UTC.
  static std::shared_ptr<RelationCommand> create(QString id, QString projectId,
                                                 std::shared_ptr<RelationRepositoryImpl> repository,
                                                 QString sourceAssetId, QString targetAssetId,
                                                 AssetRelationType type);

  Kind kind() const { return m_kind; }
  const AssetRelation& relation() const { return m_relation; }

  QString commandType() const override;
  Json payload() const override;
  Json undoPayload() const override;
  QCoro::Task<void> execute() override;
  QCoro::Task<void> undo() override;

  // Rebuilds stored "relation.create" and "relation.delete" commands over
  // `database`. A stored payload names its operation; one with an
  // integer creation time and no operation is of the older form, whose kind
  // is its command type. An unreadable payload throws FormatException.
  static void registerTypes(CommandTypeRegistry& registry, ProjectDatabase& database);
  static std::shared_ptr<RelationCommand> fromRecord(const CommandHistoryRecord& record,
                                                     std::shared_ptr<RelationRepositoryImpl> repository);

 private:
  void check() const;
  void insert();
  void erase();

  Kind m_kind;
  AssetRelation m_relation;
  std::shared_ptr<RelationRepositoryImpl> m_repository;
};

inline const QString kInvalidRelationMessage = QStringLiteral("Invalid relation for the active project.");

}  // namespace zelk
