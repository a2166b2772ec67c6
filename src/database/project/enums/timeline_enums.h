#pragma once
// timeline_tracks.track_type. The declaration order is the order of a new
// timeline's tracks and of the rows of the timeline view; a track whose
// stored type names no value belongs to no row, so parsing gives no value.
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace zelk {

enum class TimelineTrackType {
  character,
  creature,
  vehicle,
  camera,
  action,
  dialogue,
  prop,
  vfx,
  audio,
  environment,
  continuity,
};
inline constexpr std::array kTimelineTrackTypes = {
    TimelineTrackType::character, TimelineTrackType::creature,    TimelineTrackType::vehicle,
    TimelineTrackType::camera,    TimelineTrackType::action,      TimelineTrackType::dialogue,
    TimelineTrackType::prop,      TimelineTrackType::vfx,         TimelineTrackType::audio,
    TimelineTrackType::environment, TimelineTrackType::continuity,
};

QString toText(TimelineTrackType value);
QString toQualifiedText(TimelineTrackType value);
std::optional<TimelineTrackType> tryParseTimelineTrackType(QStringView text);

}  // namespace zelk
