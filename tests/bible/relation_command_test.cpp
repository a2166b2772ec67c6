// Relation commands over a real project session: their stored payloads, the
// records they are rebuilt from, and the checks they make in both
// directions.
#include "core/errors.h"
#include "core/json/json.h"
#include "features/relations/application/relation_command.h"
#include "features/relations/application/relation_repository.h"
#include "project_store/commands/command_bus.h"
#include "project_store/commands/command_history_record.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "support/thrown.h"
#include "workspace/inspector_fixture.h"

#include <cstdlib>
#include <ctime>

namespace zelk::testing {
namespace {

// Gives the tests a project holding the two assets that the default relation joins. The helpers
// look up the session on each call, so they keep working after reopen() has replaced it.
class RelationCommandTest : public InspectorProjectTest {
 protected:
  void SetUp() override {
    // The base must run first, since asset() writes into the project it opens.
    InspectorProjectTest::SetUp();
    asset("a1", "Aria", "character");
    asset("a2", "Cloak", "wardrobe");
  }

  // Built anew on each call over the current session's database. One kept from before reopen()
  // would belong to the earlier session.
  std::shared_ptr<RelationRepositoryImpl> repository() {
    return std::make_shared<RelationRepositoryImpl>(session->database());
  }
  // An empty project means the open one. The time has whole seconds, so it survives storage in a
  // created_at column that holds seconds.
  AssetRelation relation(const QString& source = QStringLiteral("a1"), const QString& target = QStringLiteral("a2"),
                         const QString& project = {}) {
    return AssetRelation{QStringLiteral("r1"), project.isEmpty() ? projectId() : project, source, target,
                         AssetRelationType::wears, DateTime::utcFromFields(2026, 3, 4, 5, 6, 7)};
  }
  // The command itself is given the open project even when the relation names another one. That
  // mismatch is what the refusal test below relies on. The id string is the same for both kinds.
  std::shared_ptr<RelationCommand> command(RelationCommand::Kind kind, const AssetRelation& value) {
    return std::make_shared<RelationCommand>(kind, QStringLiteral("relation.create:a1:1"), projectId(), value,
                                             repository());
  }
  CommandBus& bus() { return session->mutationRuntime().bus(); }
  // Lets go of the test's own session, waits for the project to close and opens it again. Undo and
  // redo after this must work from the history rows in the database, not from command objects
  // still in memory.
  void reopen() {
    session.reset();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    session = open(projectId());
  }
  // Joins the columns into one string so that a single comparison covers the whole row, for
  // example r1|wears|1772600767|manual. A NULL in one column would make the whole result NULL.
  QString relationRow() {
    return query(*package, QStringLiteral("SELECT id || '|' || relation_type || '|' || created_at || '|' || "
                                          "relation_origin FROM asset_relations;"));
  }
};

TEST_F(RelationCommandTest, PayloadsNameTheirOperationAndCarryTheCreationTimeAsText) {
  // The payloads are compared as exact text, so the order of the keys counts as well as their
  // values. The shared tail closes both the relation and the outer object, and just the operation
  // in front of it differs.
  const auto create = command(RelationCommand::Kind::create, relation());
  const QString relationText = QStringLiteral(
      R"("relation":{"id":"r1","projectId":"%1","sourceAssetId":"a1","targetAssetId":"a2","type":"wears",)"
      R"("createdAt":"2026-03-04T05:06:07.000Z"}})")
                                   .arg(projectId());
  EXPECT_EQ(toQString(toCompactJson(create->payload())), R"({"operation":"create",)" + relationText);
  EXPECT_EQ(toQString(toCompactJson(create->undoPayload())), R"({"operation":"delete",)" + relationText);
  const auto remove = command(RelationCommand::Kind::remove, relation());
  // The two kinds mirror each other: what a delete does is what undoing a create does, and the
  // other way round.
  EXPECT_EQ(remove->payload(), create->undoPayload());
  EXPECT_EQ(remove->undoPayload(), create->payload());
  EXPECT_EQ(remove->commandType(), "relation.delete");
  EXPECT_EQ(remove->label(), "Delete relation");
}

// A delete is built from the row read back, whose whole seconds are read as
// local time: a restore in another zone shifts the stored time.
TEST_F(RelationCommandTest, ADeleteCarriesTheStoredTimeAsLocalTextWithoutAZone) {
  // Stored while the process is still in its own zone. Just the reading back and the payload below
  // happen in the other one.
  blockingWait(bus().execute(command(RelationCommand::Kind::create, relation())));
  const char* before = std::getenv("TZ");
  // Copied because setenv may change the memory that getenv points to. The pointer is afterwards
  // tested for null and no longer read.
  const std::string saved = before ? before : "";
  setenv("TZ", "Asia/Jakarta", 1);
  // Makes the C library take up the changed TZ, and is needed again after the restore.
  tzset();
  const std::optional<AssetRelation> stored = repository()->getById(QStringLiteral("r1"));
  // A missing row gives an empty string here and no failed assertion, because an early return
  // would leave the changed zone in place for later tests. The comparison waits until the zone is
  // restored.
  const std::string createdAt =
      stored ? command(RelationCommand::Kind::remove, *stored)->payload()["relation"]["createdAt"].get<std::string>()
             : std::string();
  // An unset TZ and an empty one mean different things, so a variable that was not there is
  // removed again.
  if (before) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  // Jakarta is seven hours ahead of UTC, so 05:06:07 reads as 12:06:07, and the text has no Z at
  // its end.
  EXPECT_EQ(createdAt, "2026-03-04T12:06:07.000");
}

TEST_F(RelationCommandTest, RecordsAreReadByTheirOperationAndBadOnesAreRefused) {
  // Builds a history record in memory, with no row in the database. The type can be set apart from
  // the payload, so the cases can make the two disagree.
  const auto record = [this](const char* json, const QString& type = QStringLiteral("relation.create")) {
    CommandHistoryRecord stored;
    stored.id = QStringLiteral("c9");
    stored.projectId = projectId();
    stored.commandType = type;
    stored.payload = parseJson(std::string(json));
    return stored;
  };
  // Each case gives a payload and a record type, then the kind and relation type expected from
  // them. With a text time, exactly "create" gives a create, while "Create", "delete" or no
  // operation gives a remove, whatever the record type says. Relation types must match exactly
  // too: "Ally_of" and "ally_of " with its trailing space both fall back to relatedTo.
  const struct {
    const char* payload;
    const char* type;
    RelationCommand::Kind kind;
    AssetRelationType relationType;
  } readable[] = {
      {R"({"operation":"create","relation":{"id":"r","projectId":"p","sourceAssetId":"a","targetAssetId":"b",)"
       R"("type":"ally_of","createdAt":"2026-03-04T05:06:07.000Z"}})",
       "relation.delete", RelationCommand::Kind::create, AssetRelationType::allyOf},
      {R"({"operation":"Create","relation":{"id":"r","projectId":"p","sourceAssetId":"a","targetAssetId":"b",)"
       R"("type":"Ally_of","createdAt":"2026-03-04T05:06:07.000"}})",
       "relation.create", RelationCommand::Kind::remove, AssetRelationType::relatedTo},
      {R"({"relation":{"id":"r","projectId":"p","sourceAssetId":"a","targetAssetId":"b",)"
       R"("type":"ally_of ","createdAt":"2026-03-04T05:06:07.000Z"}})",
       "relation.create", RelationCommand::Kind::remove, AssetRelationType::relatedTo},
      {R"({"operation":"delete","relation":{"id":"r","projectId":"p","sourceAssetId":"a","targetAssetId":"b",)"
       R"("type":"x","createdAt":"2026-03-04T05:06:07.000Z"}})",
       "relation.create", RelationCommand::Kind::remove, AssetRelationType::relatedTo},
      // The older form: microseconds, no operation, kind from the type.
      {R"({"relation":{"id":"r","projectId":"p","sourceAssetId":"a","targetAssetId":"b",)"
       R"("type":"wears","createdAt":1772600767000000}})",
       "relation.create", RelationCommand::Kind::create, AssetRelationType::wears},
  };
  for (const auto& row : readable) {
    SCOPED_TRACE(row.payload);
    const auto rebuilt = RelationCommand::fromRecord(record(row.payload, QString::fromLatin1(row.type)), repository());
    EXPECT_EQ(rebuilt->kind(), row.kind);
    EXPECT_EQ(rebuilt->relation().type, row.relationType);
    // The type and label follow the kind that was worked out, not the record. The first case is
    // stored as relation.delete and still comes back as relation.create.
    EXPECT_EQ(rebuilt->commandType(),
              row.kind == RelationCommand::Kind::create ? "relation.create" : "relation.delete");
    EXPECT_EQ(rebuilt->label(), row.kind == RelationCommand::Kind::create ? "Create relation" : "Delete relation");
    EXPECT_EQ(rebuilt->id(), "c9");
    // Text and microseconds must lead to the same second: 1772600767000000 divided by a million is
    // 1772600767, which is 05:06:07 UTC on 4 March 2026.
    EXPECT_EQ(rebuilt->relation().createdAt.secondsSinceEpoch(),
              DateTime::utcFromFields(2026, 3, 4, 5, 6, 7).secondsSinceEpoch());
  }
  // All of these are well-formed JSON, so the refusal comes from reading the record and not from
  // the parser. In turn: no relation, an array in its place, a number as id, a time that is no
  // date, and no time at all.
  for (const char* bad : {
           R"({"operation":"create"})",
           R"({"operation":"create","relation":[]})",
           R"({"operation":"create","relation":{"id":7,"projectId":"p","sourceAssetId":"a","targetAssetId":"b",)"
           R"("type":"wears","createdAt":"2026-03-04T05:06:07.000Z"}})",
           R"({"operation":"create","relation":{"id":"r","projectId":"p","sourceAssetId":"a","targetAssetId":"b",)"
           R"("type":"wears","createdAt":"yesterday"}})",
           R"({"operation":"create","relation":{"id":"r","projectId":"p","sourceAssetId":"a","targetAssetId":"b",)"
           R"("type":"wears"}})",
       }) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(RelationCommand::fromRecord(record(bad), repository()), FormatException);
  }
}

TEST_F(RelationCommandTest, ARelationToItselfOrOfAnotherProjectIsRefusedBothWaysWithNothingWritten) {
  // The first relation has the same asset at both ends. The second has valid ends but names a
  // project other than the command's.
  for (const AssetRelation& invalid :
       {relation(QStringLiteral("a1"), QStringLiteral("a1")),
        relation(QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("other-project"))}) {
    for (const RelationCommand::Kind kind : {RelationCommand::Kind::create, RelationCommand::Kind::remove}) {
      const auto refused = command(kind, invalid);
      EXPECT_EQ(failureOf<StateError>([&] { blockingWait(bus().execute(refused)); }), kInvalidRelationMessage);
      // Undo is called on the command itself, since a refused command does not reach the history
      // and the bus has nothing to undo.
      EXPECT_EQ(failureOf<StateError>([&] { blockingWait(refused->undo()); }), kInvalidRelationMessage);
    }
  }
  // Looks at the tables as well as the bus, so a refusal that still left a relation or a history
  // entry would show up.
  EXPECT_EQ(count("asset_relations"), "0");
  EXPECT_EQ(count("command_history_entries"), "0");
  EXPECT_FALSE(session->mutationRuntime().canUndo());
}

TEST_F(RelationCommandTest, CreateUndoRedoAndAReopenedUndoWorkInTurn) {
  blockingWait(bus().execute(command(RelationCommand::Kind::create, relation())));
  const QString created = relationRow();
  // A relation created by a command gets the origin "manual", and its time is stored in seconds.
  EXPECT_EQ(created, QStringLiteral("r1|wears|%1|manual").arg(relation().createdAt.secondsSinceEpoch()));
  blockingWait(bus().undo());
  EXPECT_EQ(count("asset_relations"), "0");
  blockingWait(bus().redo());
  // Compares the whole row, so a redo that changed the time or the origin would fail.
  EXPECT_EQ(relationRow(), created);
  // The redo left the create as the last thing done, so the undo after reopening has a row to take
  // away.
  reopen();
  ASSERT_TRUE(session->mutationRuntime().canUndo());
  blockingWait(bus().undo());
  EXPECT_EQ(count("asset_relations"), "0");
}

// A relation a loadout keeps comes back as derived, so unequipping still
// removes it.
TEST_F(RelationCommandTest, UndoingADeleteWritesTheSameRowBackWithItsOriginAlsoAfterAReopen) {
  blockingWait(bus().execute(command(RelationCommand::Kind::create, relation())));
  // Changes the origin directly in the table, since the create stores "manual". There is one
  // relation, so no WHERE is needed.
  session->database().execute(QStringLiteral("UPDATE asset_relations SET relation_origin = 'derived'"));
  // Read after the update, so the delete is built from the row as it now stands.
  const std::optional<AssetRelation> stored = repository()->getById(QStringLiteral("r1"));
  ASSERT_TRUE(stored);
  // This constructor takes no kind and makes a delete, as the empty table afterwards confirms.
  blockingWait(bus().execute(std::make_shared<RelationCommand>(QStringLiteral("relation.delete:r1:2"), projectId(),
                                                               *stored, repository())));
  EXPECT_EQ(count("asset_relations"), "0");
  blockingWait(bus().undo());
  // The origin must be "derived" again. A restore that went through the defaults of a create would
  // give "manual".
  EXPECT_EQ(relationRow(), QStringLiteral("r1|wears|%1|derived").arg(relation().createdAt.secondsSinceEpoch()));
  // Deletes the row again, so that the undo after reopening has to restore it, origin included,
  // from the stored history.
  blockingWait(bus().redo());
  reopen();
  blockingWait(bus().undo());
  EXPECT_EQ(relationRow(), QStringLiteral("r1|wears|%1|derived").arg(relation().createdAt.secondsSinceEpoch()));
}

TEST_F(RelationCommandTest, AHistoryRowOfTheOlderFormStillUndoesAfterAReopen) {
  blockingWait(bus().execute(command(RelationCommand::Kind::create, relation())));
  // The older form stored the same payload for undo.
  const QString older =
      QStringLiteral(R"({"relation":{"id":"r1","projectId":"%1","sourceAssetId":"a1","targetAssetId":"a2",)"
                     R"("type":"wears","createdAt":1772600767000000}})")
          .arg(projectId());
  // Replaces both payloads of the single history row and leaves its command type alone. Without an
  // operation and with a numeric time, the kind is taken from that type, so the entry still counts
  // as a create and its undo removes the relation.
  session->database().execute(QStringLiteral("UPDATE command_history_entries SET payload = ?, undo_payload = ?"),
                              {older, older});
  reopen();
  ASSERT_TRUE(session->mutationRuntime().canUndo());
  blockingWait(bus().undo());
  EXPECT_EQ(count("asset_relations"), "0");
}

TEST_F(RelationCommandTest, AnUnreadableHistoryRowIsAbandonedAndTheProjectStillOpens) {
  blockingWait(bus().execute(command(RelationCommand::Kind::create, relation())));
  // The payload has an operation but no relation, the first of the forms refused in the record
  // test above. The undo payload stays as it was, so the broken payload alone is enough to give up
  // the entry.
  session->database().execute(QStringLiteral("UPDATE command_history_entries SET payload = '{\"operation\":\"create\"}'"));
  reopen();
  ASSERT_NE(session, nullptr);
  EXPECT_FALSE(session->mutationRuntime().canUndo());
  // The entry is kept and marked, not deleted, and the relation it created stays in place: opening
  // the project does not roll it back.
  EXPECT_EQ(count("command_history_entries", "status = 'abandoned'"), "1");
  EXPECT_EQ(count("asset_relations"), "1");
}

}  // namespace
}  // namespace zelk::testing
