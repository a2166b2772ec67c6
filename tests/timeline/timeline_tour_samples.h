/*
 * Builds one fixed story in two separate forms: rows inserted into a project database, and a list
 * of clips held only in memory. The seeding function writes the scene row first, then the beats,
 * cast, environment and placed assets, all tied to it by the shared scene id. The ids are
 * constants and the inserts are plain, so a database should be seeded once. The clip list reads
 * nothing back from those rows; the two agree only because their literals do, for example clips
 * c6, c8 and c7 carry the times of beats 1, 2 and 3.
 */
#pragma once
// The sample scene the tour pictures show: a harbour scene with its draft,
// beats of several kinds, its cast, its environment and placed assets,
// written into an open project; and the clips of a timeline on several
// tracks.
#include "database/project/project_database.h"
#include "features/story/domain/timeline_clip_model.h"

#include <QString>

#include <vector>

namespace zelk::testing {

// Whoever opens the seeded scene must pass this same id. The draft beat's id below spells the
// value out again before "_draft", so a change here has to be repeated there.
inline const QString kTourSceneId = QStringLiteral("tour-scene");
inline const QString kTourSceneTitle = QStringLiteral("Harbour at Dusk");

inline void seedSceneSample(ProjectDatabase& database) {
  const auto run = [&database](const QString& sql, const std::vector<sql::SqlValue>& params = {}) {
    database.execute(sql, params);
  };
  run(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, updated_at) "
                     "VALUES (?, 'tour-story', 'tour-chapter', ?, 1, 0, 0)"),
      {kTourSceneId, kTourSceneTitle});
  // A negative start or duration means the beat has no time. Zero can't play that part, because
  // the first timed beat really starts at 0.
  const struct {
    const char* id;
    const char* type;
    const char* content;
    double start;
    double duration;
  } beats[] = {{"tour-scene_draft", "draft", "The tide turned before the bells did.", -1, -1},
               {"tour-beat-1", "action", "The salt barge noses into the pier under a copper sky.", 0, 4},
               {"tour-beat-2", "dialogue", "Ilse calls the harbourmaster by his old name.", 4.5, 3},
               {"tour-beat-3", "action", "A lantern falls; Bren catches it a hand above the water.", 8, 2.5},
               {"tour-beat-4", "action", "Rain begins.", -1, -1}};
  int order = 0;
  for (const auto& beat : beats) {
    // Only values below 0 become an empty SqlValue, so the start of 0 is stored as a number. The
    // sort order follows the table: the draft gets 0 and the untimed rain beat 4.
    run(QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order, start_second, "
                       "duration_seconds) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {QString::fromUtf8(beat.id), kTourSceneId, QString::fromUtf8(beat.type), QString::fromUtf8(beat.content),
         order++, beat.start < 0 ? sql::SqlValue() : sql::SqlValue(beat.start),
         beat.duration < 0 ? sql::SqlValue() : sql::SqlValue(beat.duration)});
  }
  // Two rows in one statement, so the scene id is bound once per row. One member has no mode and
  // the other has one, which covers both cases.
  run(QStringLiteral("INSERT INTO scene_characters (id, scene_id, character_id, mode_id, role, sort_order) VALUES "
                     "('tour-cast-1', ?, 'ilse-varn', NULL, 'lead', 0), "
                     "('tour-cast-2', ?, 'bren-askar', 'storm-cloak', 'support', 1)"),
      {kTourSceneId, kTourSceneId});
  run(QStringLiteral("INSERT INTO scene_environment_contexts (scene_id, environment_id, zone_id, weather_profile_id) "
                     "VALUES (?, 'saltmere-docks', 'pier-seven', 'evening-drizzle')"),
      {kTourSceneId});
  run(QStringLiteral("INSERT INTO scene_asset_instances (id, scene_id, asset_id, asset_type) VALUES "
                     "('tour-instance-1', ?, 'ilse-varn', 'character'), ('tour-instance-2', ?, 'bren-askar', "
                     "'character'), ('tour-instance-3', ?, 'salt-barge', 'vehicle'), "
                     "('tour-instance-4', ?, 'storm-lantern', 'prop')"),
      {kTourSceneId, kTourSceneId, kTourSceneId, kTourSceneId});
}

// The latest clips end at second 12 (c10 runs from 9 for 3, c13 from 10.5 for 1.5), so a timeline
// showing them needs at least that length.
inline std::vector<TimelineClipModel> sampleTimelineClips() {
  const auto clip = [](const char* id, const char* track, double start, double duration, const char* label) {
    // The label is read as UTF-8 because c8 holds curly quotes. The "action" near the end is the
    // same for every clip; the track argument is what varies.
    return TimelineClipModel{QString::fromLatin1(id), QString::fromLatin1(track), start, duration,
                             QString::fromUtf8(label), std::nullopt, QStringLiteral("action"), QStringLiteral("{}")};
  };
  return {clip("c1", "character", 0, 6, "Ilse on the pier"),
          clip("c2", "character", 6.5, 4, "Bren at the rail"),
          clip("c3", "vehicle", 0.5, 5.5, "Salt barge docks"),
          clip("c4", "camera", 0, 3, "Wide: harbour"),
          clip("c5", "camera", 3, 4.5, "Push in on Ilse"),
          clip("c6", "action", 0, 4, "The salt barge noses into the pier"),
          clip("c7", "action", 8, 2.5, "Lantern falls"),
          clip("c8", "dialogue", 4.5, 3, "“Tomas, it's me.”"),
          clip("c9", "prop", 8, 1.5, "Storm lantern"),
          clip("c10", "vfx", 9, 3, "Splash"),
          clip("c11", "audio", 0, 12, "Gulls and rigging"),
          clip("c12", "environment", 0, 12, "Dusk, drizzle"),
          clip("c13", "continuity", 10.5, 1.5, "Cloak wet")};
}

}  // namespace zelk::testing
