// A scene's timeline over a real project database: what its first opening
// creates, what later openings take over from the beats and what they leave
// alone, and the openings that fail.
#include "core/errors.h"
#include "database/project/daos/timeline_dao.h"
#include "features/story/application/create_timeline_service.h"
#include "story/story_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/thrown.h"

namespace zelk::testing {
namespace {

// Every test starts with story s1, its chapter ch1 and the scene sc1, which has no beats and no
// timeline yet.
class CreateTimelineServiceTest : public StoryDatabaseTest {
 protected:
  void SetUp() override {
    StoryDatabaseTest::SetUp();
    addStory(QStringLiteral("s1"), QStringLiteral("Lintang"));
    addChapter(QStringLiteral("ch1"), QStringLiteral("s1"), QStringLiteral("Satu"));
    addScene(QStringLiteral("sc1"), QStringLiteral("s1"), QStringLiteral("ch1"), QStringLiteral("Pelabuhan"));
  }
  QString ensure(const QString& scene = QStringLiteral("sc1")) {
    // An exception thrown in the task comes out of this wait, which is what lets failureOf() catch
    // it in the tests below.
    return blockingWait(service.ensureTimelineForScene(kProject, scene));
  }
  // id|type|label|start|duration|source|sort of each clip, in clip order.
  QStringList clipLines(const QString& timelineId) {
    // The fields printed are track type, clip type, label, start, duration and source, with "-"
    // for a clip without a source. Whole seconds print without decimals, so 0.0 reads "0". The
    // sort order shows only in the order of the lines.
    QStringList lines;
    for (const TimelineClipModel& clip : service.clipModels(timelineId)) {
      lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(clip.trackType, clip.clipType, clip.label, QString::number(clip.startSeconds),
                        QString::number(clip.durationSeconds), clip.sourceId.value_or(QStringLiteral("-")));
    }
    return lines;
  }

  // Built after the base class, whose database and clock it needs.
  CreateTimelineService service{database, clock};
};

TEST_F(CreateTimelineServiceTest, AFirstOpeningMakesElevenTracksAndOneActionClipPerBeatDraftIncluded) {
  // The draft is a beat of type "draft" and gets a clip as the others do, which keeps that type.
  addBeat(QStringLiteral("sc1_draft"), QStringLiteral("sc1"), QStringLiteral("Seluruh draf"), 0, QStringLiteral("draft"));
  addBeat(QStringLiteral("b1"), QStringLiteral("sc1"), QStringLiteral("Kapal merapat"), 1);
  addBeat(QStringLiteral("b2"), QStringLiteral("sc1"), QStringLiteral("Ilse turun"), 2);
  // Only b2 is given a timing here; the clips of the other two are expected at 0 for 1 second.
  exec(QStringLiteral("UPDATE scene_beats SET start_second = 3.5, duration_seconds = 2 WHERE id = 'b2'"));

  const QString id = ensure();
  const std::optional<db::Timeline> timeline = database.timelineDao().getTimeline(id);
  ASSERT_TRUE(timeline.has_value());
  EXPECT_EQ(timeline->sceneId(), "sc1");
  EXPECT_EQ(timeline->projectId(), kProject);
  EXPECT_EQ(timeline->durationSeconds(), 10.0);
  EXPECT_EQ(timeline->frameRate(), 30);
  // Each line reads order:type:name and then the muted, locked and visible flags, so "001" is a
  // track that is neither muted nor locked, and visible.
  QStringList tracks;
  for (const db::TimelineTrack& track : service.getTracks(id)) {
    tracks << QStringLiteral("%1:%2:%3:%4%5%6")
                  .arg(track.sortOrder())
                  .arg(track.trackType(), track.name())
                  .arg(int(track.muted()))
                  .arg(int(track.locked()))
                  .arg(int(track.visible()));
  }
  EXPECT_EQ(tracks, (QStringList{"0:character:Character:001", "1:creature:Creature:001", "2:vehicle:Vehicle:001",
                                 "3:camera:Camera:001", "4:action:Action:001", "5:dialogue:Dialogue:001",
                                 "6:prop:Prop:001", "7:vfx:VFX:001", "8:audio:Audio:001",
                                 "9:environment:Environment:001", "10:continuity:Continuity:001"}));
  EXPECT_EQ(clipLines(id), (QStringList{"action|draft|Seluruh draf|0|1|sc1_draft", "action|action|Kapal merapat|0|1|b1",
                                        "action|action|Ilse turun|3.5|2|b2"}));
  // The clips are numbered from 0 in the order of their beats, each with an empty JSON object as
  // payload.
  EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(sort_order || ':' || payload, ',') FROM timeline_clips")),
            "0:{},1:{},2:{}");
  EXPECT_EQ(count(QStringLiteral("timelines")), 1);
}

TEST_F(CreateTimelineServiceTest, TheTimelineLastsTheScenesEstimateOrTenSecondsAndKeepsItsLengthAfterwards) {
  addScene(QStringLiteral("sc2"), QStringLiteral("s1"), QStringLiteral("ch1"), QStringLiteral("Pasar"));
  exec(QStringLiteral("UPDATE story_scenes SET estimated_duration_seconds = 42.5 WHERE id = 'sc2'"));
  const struct {
    const char* scene;
    double seconds;
  } cases[] = {{"sc1", 10.0}, {"sc2", 42.5}};
  // sc1 has no estimate and falls back to 10 seconds; sc2 takes its 42.5.
  for (const auto& row : cases) {
    const QString id = ensure(QString::fromLatin1(row.scene));
    EXPECT_EQ(database.timelineDao().getTimeline(id)->durationSeconds(), row.seconds) << row.scene;
  }
  // The estimate counts only when the timeline is made: after the change to 99 the next opening
  // still finds 42.5.
  exec(QStringLiteral("UPDATE story_scenes SET estimated_duration_seconds = 99 WHERE id = 'sc2'"));
  EXPECT_EQ(database.timelineDao().getTimeline(ensure(QStringLiteral("sc2")))->durationSeconds(), 42.5);
  // Two scenes with eleven tracks each; the third opening, of sc2 again, added none.
  EXPECT_EQ(count(QStringLiteral("timeline_tracks")), 22);
}

TEST_F(CreateTimelineServiceTest, LaterOpeningsTakeOverBeatTextTypeAndOrderButKeepTimingAndOrphanedClips) {
  addBeat(QStringLiteral("b1"), QStringLiteral("sc1"), QStringLiteral("Kapal merapat"), 0);
  addBeat(QStringLiteral("b2"), QStringLiteral("sc1"), QStringLiteral("Ilse turun"), 1);
  const QString id = ensure();
  const QString b1Clip = text(QStringLiteral("SELECT id FROM timeline_clips WHERE source_id = 'b1'"));
  // A timing set on the clip itself, which must outlast the beat's own timing of 9 and 9 set
  // below.
  service.updateClipTiming(b1Clip, ClipTiming{.startSeconds = 4.2, .durationSeconds = 2.5});

  exec(QStringLiteral("UPDATE scene_beats SET content = 'Kapal merapat pelan', beat_type = 'dialogue', "
                      "start_second = 9, duration_seconds = 9, sort_order = 5 WHERE id = 'b1'"));
  // Leaves the clip of b2 without its beat; the next opening must not remove it.
  exec(QStringLiteral("DELETE FROM scene_beats WHERE id = 'b2'"));
  addBeat(QStringLiteral("b3"), QStringLiteral("sc1"), QStringLiteral("Hujan turun"), 1);
  // b3 has no clip yet, so its start of 6 is still taken over when the clip is made, unlike the
  // new start of b1.
  exec(QStringLiteral("UPDATE scene_beats SET start_second = 6 WHERE id = 'b3'"));

  // Clips are numbered by the place of their beat, not by its sort_order: b3 (1) gets 0 and b1 (5)
  // gets 1. The clip of b2 still has its old 1, so two clips may share a number.
  EXPECT_EQ(ensure(), id);
  // Beats in order: b3 (1), b1 (5); the clip of the deleted b2 keeps its
  // last label and sort order.
  EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(source_id || ':' || clip_type || ':' || label || ':' || "
                                "start_seconds || ':' || duration_seconds || ':' || sort_order, ',') "
                                "FROM (SELECT * FROM timeline_clips ORDER BY source_id)")),
            "b1:dialogue:Kapal merapat pelan:4.2:2.5:1,b2:action:Ilse turun:0.0:1.0:1,b3:action:Hujan turun:6.0:1.0:0");
  // All three stay on the action track, b1 too: its clip type became "dialogue", but that does not
  // move it to the dialogue track.
  EXPECT_EQ(count(QStringLiteral("timeline_clips"), QStringLiteral("track_id = (SELECT id FROM timeline_tracks WHERE "
                                                                   "track_type = 'action')")),
            3);
}

TEST_F(CreateTimelineServiceTest, ATimelineWithoutItsActionTrackFailsAndIsLeftAsItWas) {
  addBeat(QStringLiteral("b1"), QStringLiteral("sc1"), QStringLiteral("Kapal merapat"), 0);
  const QString id = ensure();
  // Turns the action track into a second camera track, so the timeline exists but has nowhere to
  // put the clips of beats.
  exec(QStringLiteral("UPDATE timeline_tracks SET track_type = 'camera' WHERE track_type = 'action'"));
  // A changed beat and a new one give the opening something to write, so a partial update would
  // show in the comparison below.
  exec(QStringLiteral("UPDATE scene_beats SET content = 'Berubah'"));
  addBeat(QStringLiteral("b2"), QStringLiteral("sc1"), QStringLiteral("Baru"), 1);
  const QString before = text(QStringLiteral("SELECT GROUP_CONCAT(label || ':' || sort_order) FROM timeline_clips"));

  EXPECT_EQ(failureOf<StateError>([&] { ensure(); }), "Timeline has no action track");
  EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(label || ':' || sort_order) FROM timeline_clips")), before);
  // Pins the text taken before the failure, as comparing two empty results would prove nothing. It
  // also shows that editing a beat does not touch its clip until an opening.
  EXPECT_EQ(before, "Kapal merapat:0");
  EXPECT_EQ(count(QStringLiteral("timelines")), 1);
  EXPECT_EQ(database.timelineDao().getTimeline(id)->id(), id);
}

TEST_F(CreateTimelineServiceTest, AnUnknownSceneFailsAndWritesNothing) {
  EXPECT_EQ(failureOf<StateError>([&] { ensure(QStringLiteral("nowhere")); }), "Scene not found");
  // None of the three tables may keep a row, so a failed opening leaves no timeline without tracks
  // either.
  EXPECT_EQ(count(QStringLiteral("timelines")), 0);
  EXPECT_EQ(count(QStringLiteral("timeline_tracks")), 0);
  EXPECT_EQ(count(QStringLiteral("timeline_clips")), 0);
}

TEST_F(CreateTimelineServiceTest, OverlappingOpeningsOfOneSceneShareOneTimeline) {
  addBeat(QStringLiteral("b1"), QStringLiteral("sc1"), QStringLiteral("Kapal merapat"), 0);
  // Two services, as two clicks of Open Timeline make them.
  CreateTimelineService other(database, clock);
  // QCoro tasks start when they are called, so both openings are under way before either is waited
  // for.
  QCoro::Task<QString> first = service.ensureTimelineForScene(kProject, QStringLiteral("sc1"));
  QCoro::Task<QString> second = other.ensureTimelineForScene(kProject, QStringLiteral("sc1"));
  const QString a = blockingWait(std::move(first));
  const QString b = blockingWait(std::move(second));
  // Equal ids alone would not rule out a spare timeline or a doubled clip, so the rows are counted
  // as well: one timeline, and one clip for the one beat.
  EXPECT_EQ(a, b);
  EXPECT_EQ(count(QStringLiteral("timelines")), 1);
  EXPECT_EQ(count(QStringLiteral("timeline_clips")), 1);
}

}  // namespace
}  // namespace zelk::testing
