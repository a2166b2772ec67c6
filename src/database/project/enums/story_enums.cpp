/*
 * Ties both scene enums to their stored texts through one constant table each, used in both
 * directions: value to text by index, text to value by a search that gives nullopt when no entry
 * matches.
 */
#include "database/project/enums/story_enums.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {
namespace {

// The texts must follow the enum's declaration order: "draft" stands at index 1 and is read back
// as static_cast<SceneBeatType>(1).
constexpr stored_enum::Names<SceneBeatType, kSceneBeatTypes.size()> kBeatTypes{
    QLatin1String("SceneBeatType"), {QLatin1String("action"), QLatin1String("draft")}};

constexpr stored_enum::Names<SceneDraftSnapshotKind, kSceneDraftSnapshotKinds.size()> kSnapshotKinds{
    QLatin1String("SceneDraftSnapshotKind"), {QLatin1String("manual"), QLatin1String("restoreBackup")}};

}  // namespace

QString toText(SceneBeatType value) { return kBeatTypes.nameOf(value); }
QString toQualifiedText(SceneBeatType value) { return kBeatTypes.qualifiedNameOf(value); }
std::optional<SceneBeatType> tryParseSceneBeatType(QStringView text) { return kBeatTypes.find(text); }

QString toText(SceneDraftSnapshotKind value) { return kSnapshotKinds.nameOf(value); }
QString toQualifiedText(SceneDraftSnapshotKind value) { return kSnapshotKinds.qualifiedNameOf(value); }
std::optional<SceneDraftSnapshotKind> tryParseSceneDraftSnapshotKind(QStringView text) {
  return kSnapshotKinds.find(text);
}

}  // namespace zelk
