#pragma once
// The timeline of a scene: made with its eleven tracks the first time it is
// opened, with one clip per beat on the action track; on later openings the
// beat clips take over their beat's content, type and position while their
// timing stays as the timeline holds it, so moves survive. Clips are never
// deleted here. The only write after creation is a clip's timing, which the
// clip move command makes.
#include "database/project/project_database_handle.h"
#include "database/project/enums/timeline_enums.h"
#include "database/project/tables/timeline_clips.h"
#include "database/project/tables/timelines.h"
#include "features/story/domain/timeline_clip_model.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <vector>

namespace zelk {

class Clock;
class ProjectDatabase;

class CreateTimelineService {
 public:
  // The database (and the clock) must outlive the service.
  explicit CreateTimelineService(ProjectDatabase& database);
  CreateTimelineService(ProjectDatabase& database, const Clock& clock);

  // "Character", ..., "VFX", ...: the stored name of a track of `type`.
  static QString trackName(TimelineTrackType type);

  // The scene's timeline id. Creating or reconciling runs in one
  // transaction; openings of one scene on one database run one at a time,
  // a second one waiting for the first and sharing its id, so two quick
  // openings cannot leave two timelines. StateError "Scene not found" for a
  // scene with neither row nor timeline; a timeline without exactly one
  // action track fails and is left as it was.
  QCoro::Task<QString> ensureTimelineForScene(QString projectId, QString sceneId);

  std::vector<db::TimelineTrack> getTracks(const QString& timelineId);
  std::vector<db::TimelineClipRow> getClips(const QString& timelineId);
  // The clips as the timeline view takes them, in clip order; a clip whose
  // track is not among the timeline's shows on the action row.
  std::vector<TimelineClipModel> clipModels(const QString& timelineId);

  void updateClipTiming(const QString& clipId, ClipTiming timing);

 private:
  ProjectDatabaseHandle m_database;
  const Clock& m_clock;
};

}  // namespace zelk
