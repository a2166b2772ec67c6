// Narrative assignments as stored: the NULLs and joined role tokens written,
// the tolerant reading of rows with unknown tokens and its log lines, and
// the removal of a character's assignments and support rows.
#include "narrative/narrative_fixture.h"


namespace zelk::testing {
namespace {

using NR = NarrativeRole;

// These tests compare what the repository writes with what it reads back, using a real project
// database in a temporary folder. Some cases save through the repository and then look at the raw
// columns, while others insert raw rows holding tokens the enums cannot produce and then read them
// through the repository. The two tests without this fixture check the value types alone: id
// checks, exact token decoding, JSON, text, equality and hashing. Reading is tolerant for
// assignments but strict for supports, and separate tests pin the two behaviours.
class NarrativeAssignmentStoreTest : public NarrativeDatabaseTest {
 protected:
  // "roles|importance|pov" as stored, NULL as "∅".
  QString stored(const QString& characterId, const QString& novel = QStringLiteral("n1")) {
    // In SQL, joining NULL with || gives NULL, so without coalesce one NULL column would blank out
    // the whole string and hide the other two.
    const std::vector<sql::ResultRow> rows = database.query(
        QStringLiteral("SELECT coalesce(roles, '∅') || '|' || coalesce(importance, '∅') || '|' || "
                       "coalesce(pov, '∅') FROM character_narrative_assignments WHERE project_id = ? AND "
                       "character_id = ? AND novel_workspace_id = ?"),
        {kProject, characterId, novel});
    // A missing row must not look like a row of three NULLs, which reads "∅|∅|∅".
    return rows.empty() ? QStringLiteral("<none>") : rows.front().at(0).text();
  }
};

// The c3 case gives protagonist, antagonist, protagonist. The column keeps the order of first
// appearance and drops the repeat, giving "protagonist,antagonist", while the JSON puts antagonist
// first. Unspecified importance and pov become NULL in the table but are spelled out in the JSON.
TEST_F(NarrativeAssignmentStoreTest, StoredFormsReadBackEqual) {
  const struct {
    NarrativeAssignment assignment;
    QString stored;
    std::string json;
  } cases[] = {
      {{"n1", "c1"}, "∅|∅|∅",
       R"({"novel_workspace_id":"n1","character_id":"c1","roles":[],"importance":"unspecified","pov":"unspecified"})"},
      {{"n1", "c2", {NR::antagonist, NR::protagonist}, NarrativeImportance::major, NarrativePov::yes},
       "antagonist,protagonist|major|yes",
       R"({"novel_workspace_id":"n1","character_id":"c2","roles":["antagonist","protagonist"],)"
       R"("importance":"major","pov":"yes"})"},
      {{"n1", "c3", {NR::protagonist, NR::antagonist, NR::protagonist}, NarrativeImportance::minor, NarrativePov::no},
       "protagonist,antagonist|minor|no",
       R"({"novel_workspace_id":"n1","character_id":"c3","roles":["antagonist","protagonist"],)"
       R"("importance":"minor","pov":"no"})"},
  };
  // Created before the first save, so a warning from any save or read in this test would show up
  // in the final check for an empty log.
  NarrativeLogCapture log;
  for (const auto& c : cases) {
    assignments().saveAssignment(c.assignment);
    EXPECT_EQ(stored(c.assignment.characterId()), c.stored);
    EXPECT_EQ(toCompactJson(c.assignment.toJson()), c.json);
    // The lookup takes the character first and the novel second, the reverse of the
    // NarrativeAssignment constructor. Both are strings, so swapping them still compiles.
    const std::optional<NarrativeAssignment> back = assignments().getAssignment(c.assignment.characterId(), "n1");
    // Stops the test here if nothing came back, because the next line dereferences the optional.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.assignment) << back->toString().toStdString();
  }
  // A second save of a key overwrites every column, NULLs included.
  assignments().saveAssignment(NarrativeAssignment("n1", "c2"));
  EXPECT_EQ(stored("c2"), "∅|∅|∅");
  // Still three rows after four saves: the second save of c2 replaced its row instead of adding
  // one.
  EXPECT_EQ(assignments().listAssignments().size(), 3u);
  EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(NarrativeAssignmentStoreTest, UnknownTokensAreSkippedWithOneLineEach) {
  // Raw SQL is needed because the enums have no value for "hero" or "MAJOR". The c1 roles split
  // into " protagonist ", an empty piece, "hero" and " antagonist": the spaces are trimmed, the
  // empty piece is dropped silently and only "hero" is logged.
  exec("INSERT INTO character_narrative_assignments (project_id, novel_workspace_id, character_id, roles, "
       "importance, pov) VALUES ('p1', 'n1', 'c1', ' protagonist ,,hero, antagonist', NULL, NULL), "
       "('p1', 'n2', 'c2', NULL, 'MAJOR', 'yes'), ('p1', 'n3', 'c3', 'background', 'minor', 'maybe'), "
       "('other', 'n1', 'c9', 'villain', NULL, NULL)");
  NarrativeLogCapture log;
  const std::vector<NarrativeAssignment> all = assignments().listAssignments();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], NarrativeAssignment("n1", "c1", {NR::protagonist, NR::antagonist}));
  // "MAJOR" is not matched regardless of case, so importance falls back to unspecified, yet the
  // valid pov in the same row is kept.
  EXPECT_EQ(all[1], NarrativeAssignment("n2", "c2", {}, NarrativeImportance::unspecified, NarrativePov::yes));
  EXPECT_EQ(all[2], NarrativeAssignment("n3", "c3", {NR::background}, NarrativeImportance::minor));
  // The whole list is compared, so an extra line fails too. "villain" belongs to another project
  // and must leave no line. A second listing before this point would log the same tokens again.
  EXPECT_EQ(log.lines(),
            (QStringList{
                "NarrativeAssignmentRepository: skipping unknown role token \"hero\" in assignment (novel=n1, "
                "character=c1)",
                "NarrativeAssignmentRepository: unknown wire token \"MAJOR\" decoded as "
                "narrativeimportance.unspecified (novel=n2, character=c2)",
                "NarrativeAssignmentRepository: unknown wire token \"maybe\" decoded as narrativepov.unspecified "
                "(novel=n3, character=c3)",
            }));
}

TEST_F(NarrativeAssignmentStoreTest, DeletingACharacterRemovesItsAssignmentsAndSupportInEveryNovel) {
  for (const char* novel : {"n1", "n2"}) {
    assignments().saveAssignment({novel, "c1", {NR::protagonist}});
    assignments().saveAssignment({novel, "c2"});
  }
  const auto support = [](const char* source, const char* supported, const char* novel) {
    return SupportRelationship(source, supported, novel, SupportType::mentor, SupportDuration::permanent,
                               SupportStatus::active);
  };
  // c1 is the source in the first row and the supported character in the second, so the delete has
  // to match both columns. The third row does not involve c1 and must survive.
  assignments().saveSupport(support("c1", "c2", "n1"));
  assignments().saveSupport(support("c2", "c1", "n2"));
  assignments().saveSupport(support("c2", "c3", "n1"));
  // Another project's rows of the same ids stay.
  NarrativeAssignmentRepository(database, "other").saveAssignment({"n1", "c1"});

  assignments().deleteForCharacter("c1");

  const std::vector<NarrativeAssignment> left = assignments().listAssignments();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].characterId(), "c2");
  EXPECT_EQ(left[1].characterId(), "c2");
  EXPECT_TRUE(assignments().listSupports("c1").empty());
  // Had the c2 to c1 row in n2 survived, this list would hold two entries.
  const std::vector<SupportRelationship> ofC2 = assignments().listSupports("c2");
  ASSERT_EQ(ofC2.size(), 1u);
  EXPECT_EQ(ofC2[0].supportedId(), "c3");
  EXPECT_EQ(NarrativeAssignmentRepository(database, "other").listAssignments().size(), 1u);

  // Removal is by character and novel together, so c2 keeps its assignment in n2.
  assignments().removeAssignment("c2", "n1");
  EXPECT_FALSE(assignments().getAssignment("c2", "n1"));
  EXPECT_TRUE(assignments().getAssignment("c2", "n2"));
}

TEST(NarrativeAssignmentValue, ChecksIdsAndDecodesTokensExactly) {
  // Both ids are bad here and the error names the novel, so that id is checked first. A lone space
  // counts as empty, and the message quotes the value as it was given.
  EXPECT_EQ(failureOf<ArgumentError>([] { NarrativeAssignment(" ", ""); }),
            "Invalid argument (novelWorkspaceId): must not be empty: \" \"");
  EXPECT_EQ(failureOf<ArgumentError>([] { NarrativeAssignment("n1", ""); }),
            "Invalid argument (characterId): must not be empty: \"\"");
  // Called directly, the decoder throws on an unknown token. The fallback to unspecified seen when
  // listing stored rows does not happen here.
  EXPECT_EQ(failureOf<ArgumentError>([] { narrativeImportanceFromWire("Major"); }),
            "Invalid argument (importance): Unknown importance: \"Major\"");
  EXPECT_EQ(failureOf<ArgumentError>([] { narrativePovFromWire("YES"); }),
            "Invalid argument (pov): Unknown POV value: \"YES\"");
  EXPECT_EQ(narrativeImportanceFromWire("supporting"), NarrativeImportance::supporting);
  // Equal as sets, and hashed alike.
  const NarrativeAssignment ab("n1", "c1", {NR::antagonist, NR::background});
  const NarrativeAssignment ba("n1", "c1", {NR::background, NR::antagonist});
  EXPECT_EQ(ab, ba);
  EXPECT_EQ(ab.hash(), ba.hash());
  EXPECT_NE(ab, NarrativeAssignment("n1", "c1", {NR::antagonist}));
  EXPECT_EQ(ab.toString(),
            "NarrativeAssignment(novel: n1, character: c1, roles: {antagonist, background}, importance: "
            "unspecified, pov: unspecified)");
}

TEST_F(NarrativeAssignmentStoreTest, ReplacingASupportIsOneTransactionAndAFailedSaveKeepsTheOldRow) {
  const SupportRelationship before("c1", "c2", "n1", SupportType::mentor, SupportDuration::permanent,
                                   SupportStatus::active, QStringLiteral("Teaches"));
  assignments().saveSupport(before);
  // The supported character and the novel both change, so the one-element list below shows that
  // the old row went away as well as that the new one arrived.
  const SupportRelationship moved("c1", "c3", "n2", SupportType::protector, SupportDuration::temporary,
                                  SupportStatus::separated, std::nullopt, QStringLiteral("Left"));
  assignments().replaceSupport(before, moved);
  EXPECT_EQ(assignments().listSupports("c1"), std::vector<SupportRelationship>{moved});

  // The save fails after the delete ran: the delete is undone with it.
  exec("CREATE TRIGGER refuse_supports BEFORE INSERT ON character_support_relationships "
       "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  // RAISE(ABORT) undoes only the failing insert, not earlier statements of the transaction. The
  // old row can survive only if the replacement rolls back its delete as well.
  EXPECT_ANY_THROW(assignments().replaceSupport(moved, before));
  EXPECT_EQ(assignments().listSupports("c1"), std::vector<SupportRelationship>{moved});
}

TEST_F(NarrativeAssignmentStoreTest, AnUnknownOrCapitalisedStoredSupportTokenFailsTheListWithItsArgument) {
  // Only one column per case is bad, so the error can come from nowhere else. "travelCompanion" is
  // the enumerator's spelling; the stored token is "travel_companion".
  const struct {
    const char* type;
    const char* duration;
    const char* status;
    const char* failure;
  } cases[] = {
      {"Mentor", "permanent", "active", "Invalid argument (type): Unknown support type: \"Mentor\""},
      {"travelCompanion", "permanent", "active",
       "Invalid argument (type): Unknown support type: \"travelCompanion\""},
      {"mentor", "forever", "active", "Invalid argument (duration): Unknown duration: \"forever\""},
      {"mentor", "permanent", "ACTIVE", "Invalid argument (status): Unknown support status: \"ACTIVE\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    // Clears the previous case's bad row, which could otherwise fail the list first and give the
    // wrong message.
    exec("DELETE FROM character_support_relationships");
    database.execute(QStringLiteral("INSERT INTO character_support_relationships (project_id, source_character_id, "
                                    "supported_id, story_novel_workspace_id, type, duration, status) "
                                    "VALUES ('p1', 'c1', 'c2', 'n1', ?, ?, ?)"),
                     {QString::fromUtf8(c.type), QString::fromUtf8(c.duration), QString::fromUtf8(c.status)});
    // Unlike an assignment row, a support row with an unknown token is not skipped or defaulted:
    // the whole list call throws.
    EXPECT_EQ(failureOf<ArgumentError>([this] { assignments().listSupports("c1"); }), c.failure);
  }
}

TEST(SupportRelationshipValue, HasJsonTextAndHashFormsAndReadsTokensExactly) {
  const SupportRelationship full("c1", "c2", "n1", SupportType::travelCompanion, SupportDuration::recurring,
                                 SupportStatus::unspecified, QStringLiteral("Guide"), QStringLiteral("Quarrel"));
  EXPECT_EQ(toCompactJson(full.toJson()),
            R"({"source_character_id":"c1","supported_id":"c2","story_novel_workspace_id":"n1",)"
            R"("type":"travel_companion","duration":"recurring","status":"unspecified","purpose":"Guide",)"
            R"("separation_reason":"Quarrel"})");
  const SupportRelationship bare("c1", "c2", "n1", SupportType::mentor, SupportDuration::permanent,
                                 SupportStatus::active);
  // Absent notes stay in the JSON as null; their keys are not left out.
  EXPECT_EQ(toCompactJson(bare.toJson()),
            R"({"source_character_id":"c1","supported_id":"c2","story_novel_workspace_id":"n1",)"
            R"("type":"mentor","duration":"permanent","status":"active","purpose":null,"separation_reason":null})");
  // The text form omits the purpose and the separation reason, so two unequal values can print the
  // same.
  EXPECT_EQ(full.toString(),
            "SupportRelationship(source: c1, supported: c2, story: n1, type: travel_companion, duration: recurring, "
            "status: unspecified)");
  // Equal values hash alike; a note alone tells two values apart.
  EXPECT_EQ(full.hash(), SupportRelationship(full).hash());
  // QString() fills the optional with an empty string, which is not the same as leaving the
  // purpose out as bare does.
  const SupportRelationship emptyPurpose("c1", "c2", "n1", SupportType::mentor, SupportDuration::permanent,
                                         SupportStatus::active, QString());
  EXPECT_NE(bare, emptyPurpose);
  EXPECT_NE(bare.hash(), emptyPurpose.hash());

  EXPECT_EQ(supportTypeFromWire("travel_companion"), SupportType::travelCompanion);
  // "unspecified" is a token in its own right for supports, so decoding it succeeds and does not
  // count as unknown.
  EXPECT_EQ(supportDurationFromWire("unspecified"), SupportDuration::unspecified);
  EXPECT_EQ(failureOf<ArgumentError>([] { supportStatusFromWire("Active"); }),
            "Invalid argument (status): Unknown support status: \"Active\"");
  EXPECT_EQ(failureOf<ArgumentError>([] {
              SupportRelationship("c1", " ", "n1", SupportType::mentor, SupportDuration::permanent,
                                  SupportStatus::active);
            }),
            "Invalid argument (supportedId): must not be empty: \" \"");
}

}  // namespace
}  // namespace zelk::testing
