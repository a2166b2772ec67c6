// The clip move command over a real project session: snapping, its stored
// payloads as the sqlite3 shell reads them, undo and redo across a reopen,
// the records it is rebuilt from and the timings it refuses.
#include "core/errors.h"
#include "core/json/json.h"
#include "features/story/application/create_timeline_service.h"
#include "features/story/application/move_timeline_clip_command.h"
#include "project_store/commands/command_bus.h"
#include "project_store/commands/command_history_record.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "support/thrown.h"
#include "workspace/inspector_fixture.h"

#include <cmath>
#include <limits>

namespace zelk::testing {
namespace {

// Checks how a clip's start is snapped to tenths of a second and how a move travels through the
// command bus into the clip row and the command history. The fixture seeds a scene with one beat,
// lets the timeline service make its clip, then pins that clip to known values. Tests run moves
// through the bus or rebuild a command from a record, then compare the database as text. The bus
// and database belong to the current session, so both must be fetched again after a reopen.
TEST(SnapSeconds, RoundsToWholeTenthsHalvesAwayFromZeroInFloatingPoint) {
  // In doubles 0.15 / 0.1 is 1.4999999999999998, which rounds to 1 and gives 0.1, while 0.25 / 0.1
  // is 2.5, which rounds to 3, and 3 * 0.1 is 0.30000000000000004. Changing the arithmetic, say to
  // a multiplication by 10, would alter these results.
  const struct {
    double value;
    double snapped;
  } cases[] = {{0.04, 0.0}, {0.05, 0.1}, {0.15, 0.1}, {0.25, 0.30000000000000004}, {1.2, 1.2000000000000002},
               {1.26, 1.3}, {1.23, 1.2000000000000002}, {-0.05, -0.1}};
  for (const auto& row : cases) {
    // Exact: the snapped double is what gets stored.
    EXPECT_EQ(snapSeconds(row.value), row.snapped) << row.value;
  }
}

class MoveTimelineClipCommandTest : public InspectorProjectTest {
 protected:
  void SetUp() override {
    InspectorProjectTest::SetUp();
    ProjectDatabase& database = session->database();
    database.execute(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, "
                                    "created_at, updated_at) VALUES ('sc1', 's1', 'ch1', 'Pelabuhan', 1, 0, 0)"),
                     {});
    database.execute(QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) "
                                    "VALUES ('b1', 'sc1', 'action', 'Kapal merapat', 0)"),
                     {});
    CreateTimelineService service(database);
    blockingWait(service.ensureTimelineForScene(projectId(), QStringLiteral("sc1")));
    // Replaces the generated id and timing with known ones. There is no WHERE, so this relies on
    // the single beat having produced a single clip.
    database.execute(QStringLiteral("UPDATE timeline_clips SET id = 'c1', start_seconds = 2, duration_seconds = 1.5"),
                     {});
  }

  // Made from the session of the moment, so a command built after reopen() works on the new
  // database.
  std::shared_ptr<CreateTimelineService> service() {
    return std::make_shared<CreateTimelineService>(session->database());
  }
  // The old start is whatever the caller passes, and undo goes back to it. Each command has the id
  // m1, so a test should get no more than one of them recorded.
  std::shared_ptr<MoveTimelineClipCommand> move(double from, double to, double duration = 1.5) {
    return std::make_shared<MoveTimelineClipCommand>(QStringLiteral("m1"), projectId(), service(), QStringLiteral("c1"),
                                                     from, to, duration);
  }
  CommandBus& bus() { return session->mutationRuntime().bus(); }
  // Joining with || turns the reals into text, hence 3.0 rather than 3. It reads the whole table
  // and so also counts on one clip.
  QString timing() {
    return query(*package, QStringLiteral("SELECT start_seconds || '|' || duration_seconds FROM timeline_clips;"));
  }
  // The fixture drops its own session before the project closes. References taken from bus()
  // earlier must not be used afterwards.
  void reopen() {
    session.reset();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    session = open(projectId());
  }
  // The default label differs from the command's own, so a test can tell that a rebuilt command
  // does not take its label from the record.
  CommandHistoryRecord record(const char* payload, const QString& label = QStringLiteral("Something else")) {
    CommandHistoryRecord stored;
    stored.id = QStringLiteral("r9");
    stored.projectId = projectId();
    stored.commandType = MoveTimelineClipCommand::kCommandType;
    stored.label = label;
    stored.payload = parseJson(std::string(payload));
    return stored;
  }
};

TEST_F(MoveTimelineClipCommandTest, StoresRealsInOrderAndUndoesAndRedoesAcrossAReopen) {
  blockingWait(bus().execute(move(2.0, 3.0)));
  // The match is on exact text: key order matters, whole seconds keep their .0, and the undo
  // payload holds the old start under startSeconds.
  EXPECT_EQ(query(*package, QStringLiteral("SELECT command_type || '|' || label || '|' || payload || '|' || undo_payload "
                                           "FROM command_history_entries;")),
            R"(timeline.clip.move|Move Timeline Clip|{"clipId":"c1","oldStartSeconds":2.0,"newStartSeconds":3.0,)"
            R"("durationSeconds":1.5}|{"clipId":"c1","startSeconds":2.0,"durationSeconds":1.5})");
  EXPECT_EQ(timing(), "3.0|1.5");
  blockingWait(bus().undo());
  EXPECT_EQ(timing(), "2.0|1.5");
  blockingWait(bus().redo());
  EXPECT_EQ(timing(), "3.0|1.5");

  // The command object from the first session is out of reach now, so this undo has to work from
  // the stored history entry.
  reopen();
  ASSERT_TRUE(bus().canUndo());
  blockingWait(bus().undo());
  EXPECT_EQ(timing(), "2.0|1.5");
  // The second reopen shows that the undone state is stored too, leaving the move open to redo.
  reopen();
  blockingWait(bus().redo());
  EXPECT_EQ(timing(), "3.0|1.5");
}

TEST_F(MoveTimelineClipCommandTest, PayloadNumbersKeepEveryDigitOfTheSnappedStart) {
  const auto command = move(2.0, snapSeconds(1.2));
  EXPECT_EQ(toQString(toCompactJson(command->payload())),
            R"({"clipId":"c1","oldStartSeconds":2.0,"newStartSeconds":1.2000000000000002,"durationSeconds":1.5})");
  blockingWait(bus().execute(command));
  // Compared inside SQL because turning the real into text could round away the last digit that
  // sets it apart from 1.2.
  EXPECT_EQ(query(*package, QStringLiteral("SELECT start_seconds = 1.2000000000000002 AND start_seconds <> 1.2 "
                                           "FROM timeline_clips;")),
            "1");
}

TEST_F(MoveTimelineClipCommandTest, RecordsAreRebuiltFromTheirPayloadWithIntegersReadAsReals) {
  const auto rebuilt = MoveTimelineClipCommand::fromRecord(
      record(R"({"clipId":"c1","oldStartSeconds":2,"newStartSeconds":3.5,"durationSeconds":1})"), service());
  EXPECT_EQ(rebuilt->id(), "r9");
  EXPECT_EQ(rebuilt->projectId(), projectId());
  EXPECT_EQ(rebuilt->label(), "Move Timeline Clip");
  EXPECT_EQ(toQString(toCompactJson(rebuilt->undoPayload())), R"({"clipId":"c1","startSeconds":2.0,"durationSeconds":1.0})");
  // The duration is written along with the start: the clip goes from 1.5 to 1.0 seconds, and undo
  // keeps 1.0 because its payload carries the same duration.
  blockingWait(rebuilt->execute());
  EXPECT_EQ(timing(), "3.5|1.0");
  blockingWait(rebuilt->undo());
  EXPECT_EQ(timing(), "2.0|1.0");

  // In turn: no clip id, a numeric clip id, no duration, and a start given as a string. None is
  // defaulted or converted.
  for (const char* bad : {R"({"oldStartSeconds":2,"newStartSeconds":3,"durationSeconds":1})",
                          R"({"clipId":7,"oldStartSeconds":2,"newStartSeconds":3,"durationSeconds":1})",
                          R"({"clipId":"c1","oldStartSeconds":2,"newStartSeconds":3})",
                          R"({"clipId":"c1","oldStartSeconds":"2","newStartSeconds":3,"durationSeconds":1})"}) {
    EXPECT_TRUE(thrownBy<FormatException>([&] { MoveTimelineClipCommand::fromRecord(record(bad), service()); }))
        << bad;
  }
}

// Refusing the record at open would lock the user out of the project: the
// runtime leaves it out and marks it abandoned.
TEST_F(MoveTimelineClipCommandTest, AStoredRecordThatCannotBeReadIsSkippedAndTheProjectOpens) {
  blockingWait(bus().execute(move(2.0, 3.0)));
  // This payload lacks durationSeconds, and its sequence 2 is meant to put it after the good move.
  session->database().execute(
      QStringLiteral("INSERT INTO command_history_entries (id, project_id, command_type, label, payload, undo_payload, "
                     "sequence, source, status, created_at) VALUES ('bad', ?, 'timeline.clip.move', 'Move Timeline Clip', "
                     "'{\"clipId\":\"c1\",\"oldStartSeconds\":3,\"newStartSeconds\":4}', '{}', 2, 'user', 'applied', 0)"),
      {projectId()});
  reopen();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(query(*package, QStringLiteral("SELECT status FROM command_history_entries WHERE id = 'bad';")), "abandoned");
  // With the unreadable entry left out, undo reaches the good move before it.
  ASSERT_TRUE(bus().canUndo());
  blockingWait(bus().undo());
  EXPECT_EQ(timing(), "2.0|1.5");
}

TEST_F(MoveTimelineClipCommandTest, InvalidTimingsFailAndRecordNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN needs its own rows because every ordered comparison with it is false, so a test such as
  // start < 0 would let it through.
  const struct {
    double start;
    double duration;
  } cases[] = {{-0.1, 1.5}, {nan, 1.5}, {inf, 1.5}, {-inf, 1.5}, {3.0, 0.0}, {3.0, nan}, {3.0, inf}};
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::Message() << row.start << " / " << row.duration);
    EXPECT_EQ(failureOf<StateError>([&] { blockingWait(bus().execute(move(2.0, row.start, row.duration))); }),
              "Timeline clip timing must be positive");
  }
  // A refused move leaves neither a history entry nor a changed clip.
  EXPECT_EQ(count(QStringLiteral("command_history_entries")), "0");
  EXPECT_EQ(timing(), "2.0|1.5");
  // A start of 0 is a place on the timeline.
  blockingWait(bus().execute(move(2.0, 0.0)));
  EXPECT_EQ(timing(), "0.0|1.5");
  // Undo checks too: a zero duration fails both ways.
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(move(2.0, 3.0, 0.0)->undo()); }),
            "Timeline clip timing must be positive");
}

}  // namespace
}  // namespace zelk::testing
