/*
 * Finds or builds the timeline of a scene and turns its stored rows into models for the view. An
 * opening goes from ensureTimelineForScene through a SingleFlight kept per scene on the database
 * to ensureNow, which waits for the fold's gate and then either reconciles the timeline it finds
 * or creates one. Both ways read the scene's beats and add clips through insertBeatClip; the
 * sourceId set there is how the next opening finds a beat's clip again. The free functions take
 * the database, clock and ids as arguments, so a running opening does not reach back into the
 * service.
 */
#include "features/story/application/create_timeline_service.h"

#include "core/async/single_flight.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/time/clock.h"
#include "database/project/daos/story_dao.h"
#include "database/project/daos/timeline_dao.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"

#include <map>
#include <unordered_map>

namespace zelk {

namespace {

using db::TimelineClipsTable;
using db::TimelineTracksTable;

// Must equal the stored text of the action track type, since create writes that text and
// actionTrack searches for this one.
const QString kActionTrack = QStringLiteral("action");

// The openings in progress on one database, by scene.
struct TimelineOpenings {
  explicit TimelineOpenings(ProjectDatabase&) {}
  // A std::map leaves its entries in place when others are added, so a flight in progress is not
  // moved by an opening of another scene.
  std::map<QString, SingleFlight<QString>> byScene;
};

db::TimelineTrack actionTrack(ProjectDatabase& database, const QString& timelineId) {
  std::optional<db::TimelineTrack> track = database.timelineTracks().selectOne(
      {.where = TimelineTracksTable::timelineId.equals(timelineId) && TimelineTracksTable::trackType.equals(kActionTrack)});
  if (!track) throw StateError(QStringLiteral("Timeline has no action track"));
  return *track;
}

// A beat without times gets a clip that starts at 0.0 and lasts 1.0 seconds, so several such beats
// start out on top of each other.
void insertBeatClip(ProjectDatabase& database, const QString& timelineId, const QString& trackId,
                    const db::SceneBeat& beat, std::int64_t sortOrder) {
  db::TimelineClipsCompanion clip =
      db::TimelineClipsCompanion::insert(uuidV4(), timelineId, trackId, beat.beatType(), beat.content(),
                                         beat.startSecond().value_or(0.0), beat.durationSeconds().value_or(1.0));
  // Ties the clip to its beat: reconcile looks clips up by it, and deleting the beat removes clips
  // by it.
  clip.sourceId = std::optional<QString>(beat.id());
  clip.sortOrder = sortOrder;
  database.insert(clip);
}

void reconcile(ProjectDatabase& database, const QString& sceneId, const QString& timelineId) {
  database.transaction([&] {
    // Comes before the writes, so a timeline without an action track throws with nothing changed.
    const db::TimelineTrack track = actionTrack(database, timelineId);
    const std::vector<db::SceneBeat> beats = database.storyDao().getSceneBeats(sceneId);
    // A later clip with the same source takes the entry.
    std::unordered_map<QString, QString> clipOfBeat;
    for (const db::TimelineClipRow& clip : database.timelineDao().getClips(timelineId)) {
      // Clips without a source have no beat to follow and are left alone.
      if (clip.sourceId()) clipOfBeat[*clip.sourceId()] = clip.id();
    }
    // With beats a, b, c and clips for a and c, a is updated to position 0, b gets a new clip at 1
    // and c moves to 2.
    for (std::size_t i = 0; i < beats.size(); ++i) {
      const db::SceneBeat& beat = beats[i];
      const auto found = clipOfBeat.find(beat.id());
      if (found == clipOfBeat.end()) {
        insertBeatClip(database, timelineId, track.id(), beat, static_cast<std::int64_t>(i));
        continue;
      }
      // Names just the fields that follow the beat. The track is not among them, so a clip found
      // on another track of this timeline stays there.
      database.update(db::TimelineClipsCompanion{.clipType = beat.beatType(),
                                                 .label = beat.content(),
                                                 .sortOrder = static_cast<std::int64_t>(i)},
                      TimelineClipsTable::id.equals(found->second));
    }
  });
}

QString create(ProjectDatabase& database, const Clock& clock, const QString& projectId, const db::StoryScene& scene) {
  const QString timelineId = uuidV4();
  const DateTime now = clock.now();
  database.transaction([&] {
    // A scene without an estimated duration gets a timeline of 10.0 seconds.
    database.insert(db::TimelinesCompanion::insert(timelineId, projectId, scene.id(),
                                                   scene.estimatedDurationSeconds().value_or(10.0), now, now));
    std::int64_t order = 0;
    for (const TimelineTrackType type : kTimelineTrackTypes) {
      db::TimelineTracksCompanion track =
          db::TimelineTracksCompanion::insert(uuidV4(), timelineId, toText(type), CreateTimelineService::trackName(type));
      // Tracks are numbered from 0 in the order of kTimelineTrackTypes, so changing that list
      // changes the row order of new timelines but not of stored ones.
      track.sortOrder = order++;
      database.insert(track);
    }
    // Reads back the track inserted by the loop above, so it has to come after it; a failure here
    // rolls back the timeline and its tracks.
    const db::TimelineTrack action = actionTrack(database, timelineId);
    const std::vector<db::SceneBeat> beats = database.storyDao().getSceneBeats(scene.id());
    for (std::size_t i = 0; i < beats.size(); ++i) {
      insertBeatClip(database, timelineId, action.id(), beats[i], static_cast<std::int64_t>(i));
    }
  });
  return timelineId;
}

QCoro::Task<QString> ensureNow(ProjectDatabaseHandle database, const Clock* clock, QString projectId, QString sceneId) {
  // Read and written in one turn once the fold's gate lets the opening in.
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  if (const std::optional<db::Timeline> existing = database->timelineDao().getTimelineForScene(sceneId)) {
    // The scene's own row is not looked up on this path, and projectId goes unused.
    reconcile(*database, sceneId, existing->id());
    co_return existing->id();
  }
  const std::optional<db::StoryScene> scene = database->storyDao().getScene(sceneId);
  // Thrown inside the coroutine, so it reaches the caller when the task is awaited, before
  // anything is written.
  if (!scene) throw StateError(QStringLiteral("Scene not found"));
  co_return create(*database, *clock, projectId, *scene);
}

}  // namespace

CreateTimelineService::CreateTimelineService(ProjectDatabase& database)
    : CreateTimelineService(database, SystemClock::instance()) {}

CreateTimelineService::CreateTimelineService(ProjectDatabase& database, const Clock& clock)
    : m_database(database), m_clock(clock) {}

QString CreateTimelineService::trackName(TimelineTrackType type) {
  // Capitalising the first letter alone would not give the all-capitals name.
  if (type == TimelineTrackType::vfx) return QStringLiteral("VFX");
  QString name = toText(type);
  // Indexing the first character of an empty string would be out of bounds.
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return name;
}

QCoro::Task<QString> CreateTimelineService::ensureTimelineForScene(QString projectId, QString sceneId) {
  // The flights hang on the database rather than on this service, so two services on one database
  // share them.
  SingleFlight<QString>& flight = m_database->attached<TimelineOpenings>().byScene[sceneId];
  const ProjectDatabaseHandle database = m_database;
  const Clock* clock = &m_clock;
  // Captures copies and a pointer to the clock, not this, so the opening can run on without the
  // service. ensureNow takes its arguments by value and keeps them in its own frame.
  const auto start = [database, clock, projectId, sceneId] { return ensureNow(database, clock, projectId, sceneId); };
  QCoro::Task<QString> opening = flight.run(start);
  co_return co_await std::move(opening);
}

std::vector<db::TimelineTrack> CreateTimelineService::getTracks(const QString& timelineId) {
  return m_database->timelineDao().getTracks(timelineId);
}

std::vector<db::TimelineClipRow> CreateTimelineService::getClips(const QString& timelineId) {
  return m_database->timelineDao().getClips(timelineId);
}

std::vector<TimelineClipModel> CreateTimelineService::clipModels(const QString& timelineId) {
  // Maps track id to track type once, so that each clip below needs one lookup instead of a search
  // through the tracks.
  std::unordered_map<QString, QString> typeOfTrack;
  for (const db::TimelineTrack& track : getTracks(timelineId)) typeOfTrack[track.id()] = track.trackType();
  std::vector<TimelineClipModel> clips;
  for (const db::TimelineClipRow& row : getClips(timelineId)) {
    const auto track = typeOfTrack.find(row.trackId());
    clips.push_back(TimelineClipModel{row.id(), track == typeOfTrack.end() ? kActionTrack : track->second,
                                      row.startSeconds(), row.durationSeconds(), row.label(), row.sourceId(),
                                      row.clipType(), row.payload()});
  }
  return clips;
}

// Both values are passed on as given, without a range check or a wait for the fold's gate here.
void CreateTimelineService::updateClipTiming(const QString& clipId, ClipTiming timing) {
  m_database->timelineDao().updateClip(clipId, timing.startSeconds, timing.durationSeconds);
}

}  // namespace zelk
