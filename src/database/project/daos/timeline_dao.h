#pragma once
// Reads of a scene's timeline with its tracks and clips, and the one write
// that moves or resizes a clip (run inside the command bus's transaction by
// the move command). Creating timelines, tracks and clips is the timeline
// service's own work.
#include "database/project/tables/timeline_clips.h"
#include "database/project/tables/timelines.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class TimelineDao {
 public:
  explicit TimelineDao(ProjectDatabase& database) : m_database(database) {}

  std::optional<db::Timeline> getTimeline(const QString& timelineId);
  // scene_id is no key: more than one timeline for the scene fails
  // (StateError) rather than picking one.
  std::optional<db::Timeline> getTimelineForScene(const QString& sceneId);
  // By sort order.
  std::vector<db::TimelineTrack> getTracks(const QString& timelineId);
  std::vector<db::TimelineClipRow> getClips(const QString& timelineId);
  // Sets start and duration only; an unknown clip changes nothing.
  void updateClip(const QString& clipId, double startSeconds, double durationSeconds);

 private:
  ProjectDatabase& m_database;
};

}  // namespace zelk
