/*
 * Loads a timeline by its own id or by its scene's, then its tracks and clips by the timeline id,
 * and writes a clip's new position.
 */
#include "database/project/daos/timeline_dao.h"

#include "database/project/project_database.h"

namespace zelk {

using db::TimelineClipsTable;
using db::TimelinesTable;
using db::TimelineTracksTable;

std::optional<db::Timeline> TimelineDao::getTimeline(const QString& timelineId) {
  return m_database.timelines().selectOne({.where = TimelinesTable::id.equals(timelineId)});
}

std::optional<db::Timeline> TimelineDao::getTimelineForScene(const QString& sceneId) {
  return m_database.timelines().selectOne({.where = TimelinesTable::sceneId.equals(sceneId)});
}

std::vector<db::TimelineTrack> TimelineDao::getTracks(const QString& timelineId) {
  return m_database.timelineTracks().select(
      {.where = TimelineTracksTable::timelineId.equals(timelineId), .orderBy = {TimelineTracksTable::sortOrder.asc()}});
}

// Clips of all tracks come in one list sorted by their sort order alone, so clips of different
// tracks may alternate.
std::vector<db::TimelineClipRow> TimelineDao::getClips(const QString& timelineId) {
  return m_database.timelineClips().select(
      {.where = TimelineClipsTable::timelineId.equals(timelineId), .orderBy = {TimelineClipsTable::sortOrder.asc()}});
}

void TimelineDao::updateClip(const QString& clipId, double startSeconds, double durationSeconds) {
  // Only the two slots set here enter the update; the clip's other columns keep their values.
  // Neither number is checked for range, and the row count is dropped, so callers validate first.
  m_database.update(db::TimelineClipsCompanion{.startSeconds = startSeconds, .durationSeconds = durationSeconds},
                    TimelineClipsTable::id.equals(clipId));
}

}  // namespace zelk
