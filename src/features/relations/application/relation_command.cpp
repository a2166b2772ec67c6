#include "features/relations/application/relation_command.h"

#include "core/commands/command_history_record.h"
#include "core/commands/command_type_registry.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/time/clock.h"
#include "features/relations/application/relation_repository.h"

namespace zelk {

namespace {

const QString kCreateType = QStringLiteral("relation.create");
const QString kDeleteType = QStringLiteral("relation.delete");

Json relationJson(const AssetRelation& relation) {
  return Json{{"id", toStd(relation.id)},
              {"projectId", toStd(relation.projectId)},
              {"sourceAssetId", toStd(relation.sourceAssetId)},
              {"targetAssetId", toStd(relation.targetAssetId)},
              {"type", toStd(toText(relation.type))},
              {"createdAt", relation.createdAt.microsecondsSinceEpoch()}};
}

QString textMember(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) {
    throw FormatException(QStringLiteral("Relation command payload lacks the text \"%1\"").arg(QLatin1String(name)));
  }
  return toQString(found->get<std::string>());
}

AssetRelation relationFromJson(const Json& payload) {
  const auto found = payload.find("relation");
  if (found == payload.end() || !found->is_object()) {
    throw FormatException(QStringLiteral("Relation command payload lacks its relation"));
  }
  const Json& object = *found;
  const auto created = object.find("createdAt");
  if (created == object.end() || !created->is_number_integer()) {
    throw FormatException(QStringLiteral("Relation command payload lacks the creation time"));
  }
  return AssetRelation{textMember(object, "id"),
                       textMember(object, "projectId"),
                       textMember(object, "sourceAssetId"),
                       textMember(object, "targetAssetId"),
                       parseAssetRelationType(textMember(object, "type")),
                       DateTime::fromMicrosecondsSinceEpoch(created->get<std::int64_t>(), true)};
}

}  // namespace

RelationCommand::RelationCommand(Kind kind, QString id, QString projectId, AssetRelation relation,
                                 std::shared_ptr<RelationRepositoryImpl> repository)
    : BaseCommand(std::move(id), std::move(projectId),
                  kind == Kind::create ? QStringLiteral("Create relation") : QStringLiteral("Delete relation")),
      m_kind(kind),
      m_relation(std::move(relation)),
      m_repository(std::move(repository)) {}

RelationCommand::RelationCommand(QString id, QString projectId, AssetRelation relation,
                                 std::shared_ptr<RelationRepositoryImpl> repository)
    : RelationCommand(Kind::remove, std::move(id), std::move(projectId), std::move(relation),
                      std::move(repository)) {}

std::shared_ptr<RelationCommand> RelationCommand::create(QString id, QString projectId,
                                                         std::shared_ptr<RelationRepositoryImpl> repository,
                                                         QString sourceAssetId, QString targetAssetId,
                                                         AssetRelationType type) {
  AssetRelation relation{uuidV4(),     projectId, std::move(sourceAssetId), std::move(targetAssetId), type,
                         SystemClock::instance().nowUtc()};
  return std::shared_ptr<RelationCommand>(new RelationCommand(Kind::create, std::move(id), std::move(projectId),
                                                              std::move(relation), std::move(repository)));
}

QString RelationCommand::commandType() const { return m_kind == Kind::create ? kCreateType : kDeleteType; }

// Both kinds carry the whole relation, so either can be rebuilt from its
// stored row and undone after the project was reopened.
Json RelationCommand::payload() const { return Json{{"relation", relationJson(m_relation)}}; }
Json RelationCommand::undoPayload() const { return payload(); }

void RelationCommand::check() const {
  if (m_relation.projectId != projectId() || m_relation.sourceAssetId == m_relation.targetAssetId) {
    throw StateError(kInvalidRelationMessage);
  }
}

void RelationCommand::insert() { m_repository->create(m_relation); }
void RelationCommand::erase() { m_repository->remove(m_relation.id); }

QCoro::Task<void> RelationCommand::execute() {
  check();
  if (m_kind == Kind::create) {
    insert();
  } else {
    erase();
  }
  co_return;
}

QCoro::Task<void> RelationCommand::undo() {
  if (m_kind == Kind::create) {
    erase();
  } else {
    insert();
  }
  co_return;
}

std::shared_ptr<RelationCommand> RelationCommand::fromRecord(const CommandHistoryRecord& record,
                                                             std::shared_ptr<RelationRepositoryImpl> repository) {
  const Kind kind = record.commandType == kCreateType ? Kind::create : Kind::remove;
  return std::shared_ptr<RelationCommand>(
      new RelationCommand(kind, record.id, record.projectId, relationFromJson(record.payload), std::move(repository)));
}

void RelationCommand::registerTypes(CommandTypeRegistry& registry, ProjectDatabase& database) {
  auto repository = std::make_shared<RelationRepositoryImpl>(database);
  for (const QString& type : {kCreateType, kDeleteType}) {
    registry.registerType(type, [repository](const CommandHistoryRecord& record) -> std::shared_ptr<AppCommand> {
      return fromRecord(record, repository);
    });
  }
}

}  // namespace zelk
