/*
 * Maps track types to their stored texts and back through a single constant table, so that writing
 * and parsing share one spelling.
 */
#include "database/project/enums/timeline_enums.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {
namespace {

// Position decides the value: "camera" stands at index 3, as TimelineTrackType::camera does.
// Swapping two texts would still compile but give stored tracks another type.
constexpr stored_enum::Names<TimelineTrackType, kTimelineTrackTypes.size()> kTrackTypes{
    QLatin1String("TimelineTrackType"),
    {QLatin1String("character"), QLatin1String("creature"), QLatin1String("vehicle"), QLatin1String("camera"),
     QLatin1String("action"), QLatin1String("dialogue"), QLatin1String("prop"), QLatin1String("vfx"),
     QLatin1String("audio"), QLatin1String("environment"), QLatin1String("continuity")}};

}  // namespace

QString toText(TimelineTrackType value) { return kTrackTypes.nameOf(value); }
QString toQualifiedText(TimelineTrackType value) { return kTrackTypes.qualifiedNameOf(value); }
std::optional<TimelineTrackType> tryParseTimelineTrackType(QStringView text) { return kTrackTypes.find(text); }

}  // namespace zelk
