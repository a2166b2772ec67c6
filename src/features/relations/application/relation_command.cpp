/*
 * Makes creating and deleting a relation undoable and able to be rebuilt from history. Both kinds
 * hold the full relation and use the same insert() and erase(), with undo() running the opposite
 * of execute(). The JSON helpers write that relation into payloads and read it back, older records
 * included. registerTypes() has to run before the registry can turn stored relation records into
 * commands.
 */
#include "features/relations/application/relation_command.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/time/clock.h"
#include "features/relations/application/relation_repository.h"
#include "project_store/commands/command_history_record.h"
#include "project_store/commands/command_type_registry.h"

namespace zelk {

namespace {

// Stored records are matched by these strings, so changing one cuts off the records written under
// it.
const QString kCreateType = QStringLiteral("relation.create");
const QString kDeleteType = QStringLiteral("relation.delete");

Json relationJson(const AssetRelation& relation) {
  Json json{{"id", toStd(relation.id)},
            {"projectId", toStd(relation.projectId)},
            {"sourceAssetId", toStd(relation.sourceAssetId)},
            {"targetAssetId", toStd(relation.targetAssetId)},
            {"type", toStd(toText(relation.type))},
            {"createdAt", toStd(relation.createdAt.toIso8601String())}};
  // Only a relation that is not the user's own says where it came from.
  if (relation.origin != AssetRelation::kManualOrigin) json["origin"] = toStd(relation.origin);
  return json;
}

Json operationPayload(bool create, const AssetRelation& relation) {
  return Json{{"operation", create ? "create" : "delete"}, {"relation", relationJson(relation)}};
}

// Throws FormatException naming the member when it is absent or not text; an empty string passes.
QString relationTextMember(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) {
    throw FormatException(QStringLiteral("Relation command payload lacks the text \"%1\"").arg(QLatin1String(name)));
  }
  return toQString(found->get<std::string>());
}

// Strict about the ids and the creation time, lenient about the rest: a missing type reaches the
// parser as empty text, and a missing origin means a manual relation.
AssetRelation relationFromJson(const Json& payload) {
  const auto found = payload.find("relation");
  if (found == payload.end() || !found->is_object()) {
    throw FormatException(QStringLiteral("Relation command payload lacks its relation"));
  }
  const Json& object = *found;
  const auto created = object.find("createdAt");
  // Accepts ISO text, as written now, or whole microseconds, as in older records; a fraction or
  // null is refused.
  if (created == object.end() || !(created->is_string() || created->is_number_integer())) {
    throw FormatException(QStringLiteral("Relation command payload lacks the creation time"));
  }
  const auto type = object.find("type");
  const auto origin = object.find("origin");
  return AssetRelation{
      relationTextMember(object, "id"),
      relationTextMember(object, "projectId"),
      relationTextMember(object, "sourceAssetId"),
      relationTextMember(object, "targetAssetId"),
      parseAssetRelationType(type != object.end() && type->is_string() ? toQString(type->get<std::string>())
                                                                        : QString()),
      created->is_string() ? DateTime::parse(toQString(created->get<std::string>()))
                           : DateTime::fromMicrosecondsSinceEpoch(created->get<std::int64_t>(), true),
      origin != object.end() && origin->is_string() ? toQString(origin->get<std::string>())
                                                    : AssetRelation::kManualOrigin};
}

// Records written before payloads named their operation carry the creation
// time as microseconds; their kind is their command type.
bool isLegacyPayload(const Json& payload) {
  // All the signs must agree: {"relation": {"createdAt": 5}} is an old record, but not once
  // "operation" stands beside "relation" or the time is text.
  const auto found = payload.find("relation");
  if (found == payload.end() || !found->is_object()) return false;
  const auto created = found->find("createdAt");
  return created != found->end() && created->is_number_integer() && !payload.contains("operation");
}

}  // namespace

RelationCommand::RelationCommand(Kind kind, QString id, QString projectId, AssetRelation relation,
                                 std::shared_ptr<RelationRepositoryImpl> repository)
    : BaseCommand(std::move(id), std::move(projectId),
                  kind == Kind::create ? QStringLiteral("Create relation") : QStringLiteral("Delete relation")),
      m_kind(kind),
      m_relation(std::move(relation)),
      m_repository(std::move(repository)) {}

// Without a kind the command is a delete. It needs the relation as it stands, not just its id,
// because undo() puts back exactly this value.
RelationCommand::RelationCommand(QString id, QString projectId, AssetRelation relation,
                                 std::shared_ptr<RelationRepositoryImpl> repository)
    : RelationCommand(Kind::remove, std::move(id), std::move(projectId), std::move(relation),
                      std::move(repository)) {}

std::shared_ptr<RelationCommand> RelationCommand::create(QString id, QString projectId,
                                                         std::shared_ptr<RelationRepositoryImpl> repository,
                                                         QString sourceAssetId, QString targetAssetId,
                                                         AssetRelationType type) {
  // The project id is copied here and moved only in the next statement, so relation and command
  // agree as check() demands. Id and time are fixed once, so undoing and executing again brings
  // back the same relation.
  AssetRelation relation{uuidV4(),     projectId, std::move(sourceAssetId), std::move(targetAssetId), type,
                         SystemClock::instance().nowUtc()};
  return std::shared_ptr<RelationCommand>(new RelationCommand(Kind::create, std::move(id), std::move(projectId),
                                                              std::move(relation), std::move(repository)));
}

QString RelationCommand::commandType() const { return m_kind == Kind::create ? kCreateType : kDeleteType; }

// Both kinds carry the whole relation, so either can be rebuilt from its
// stored row and undone after the project was reopened.
Json RelationCommand::payload() const { return operationPayload(m_kind == Kind::create, m_relation); }
// Same relation, opposite operation: a create command has "create" in payload() and "delete" here.
Json RelationCommand::undoPayload() const { return operationPayload(m_kind != Kind::create, m_relation); }

// Runs ahead of both directions, so a relation of another project, or one linking an asset to
// itself, throws before the repository is touched. fromRecord() does not check, so a bad stored
// record fails here.
void RelationCommand::check() const {
  if (m_relation.projectId != projectId() || m_relation.sourceAssetId == m_relation.targetAssetId) {
    throw StateError(kInvalidRelationMessage);
  }
}

// Writes the relation under the id it already has, which is what lets erase() find it again by
// that id alone.
void RelationCommand::insert() { m_repository->create(m_relation); }
void RelationCommand::erase() { m_repository->remove(m_relation.id); }

// Nothing is awaited: the repository work is done within the coroutine's single run, and a throw
// from it or from check() is carried by the returned task.
QCoro::Task<void> RelationCommand::execute() {
  check();
  if (m_kind == Kind::create) {
    insert();
  } else {
    erase();
  }
  co_return;
}

// Mirrors execute(): undoing a create removes the relation by id, undoing a delete inserts the
// kept one with its old id and creation time.
QCoro::Task<void> RelationCommand::undo() {
  check();
  if (m_kind == Kind::create) {
    erase();
  } else {
    insert();
  }
  co_return;
}

std::shared_ptr<RelationCommand> RelationCommand::fromRecord(const CommandHistoryRecord& record,
                                                             std::shared_ptr<RelationRepositoryImpl> repository) {
  // Parsed first, so a malformed payload throws before any command exists.
  AssetRelation relation = relationFromJson(record.payload);
  const auto operation = record.payload.find("operation");
  // Old records go by their command type, newer ones by the payload's "operation", where anything
  // but the text "create" gives a delete.
  const bool create = isLegacyPayload(record.payload)
                          ? record.commandType == kCreateType
                          : operation != record.payload.end() && operation->is_string() &&
                                operation->get<std::string>() == "create";
  return std::shared_ptr<RelationCommand>(new RelationCommand(create ? Kind::create : Kind::remove, record.id,
                                                              record.projectId, std::move(relation),
                                                              std::move(repository)));
}

void RelationCommand::registerTypes(CommandTypeRegistry& registry, ProjectDatabase& database) {
  // One repository is shared by both factories and the commands they build; the captured pointer
  // keeps it alive as long as any of them.
  auto repository = std::make_shared<RelationRepositoryImpl>(database);
  for (const QString& type : {kCreateType, kDeleteType}) {
    // One factory body serves both types, since fromRecord() works out the kind from the record
    // itself.
    registry.registerType(type, [repository](const CommandHistoryRecord& record) -> std::shared_ptr<AppCommand> {
      return fromRecord(record, repository);
    });
  }
}

}  // namespace zelk
