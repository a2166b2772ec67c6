#pragma once
// Coded texts of the scene tables. Both columns also hold texts of other
// kinds (rows brought along by a database), which are ordinary rows that are
// simply of no known kind, so parsing gives no value for them.
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace zelk {

// scene_beats.beat_type: a scene's beats are "action"; its draft text is the
// one row of type "draft".
enum class SceneBeatType { action, draft };
inline constexpr std::array kSceneBeatTypes = {SceneBeatType::action, SceneBeatType::draft};

QString toText(SceneBeatType value);
QString toQualifiedText(SceneBeatType value);
std::optional<SceneBeatType> tryParseSceneBeatType(QStringView text);

// scene_draft_snapshots.kind: a snapshot the user asked for, or the copy of
// the draft saved just before a snapshot is restored over it. Retention
// never deletes a restoreBackup; every other kind counts as prunable.
enum class SceneDraftSnapshotKind { manual, restoreBackup };
inline constexpr std::array kSceneDraftSnapshotKinds = {SceneDraftSnapshotKind::manual,
                                                        SceneDraftSnapshotKind::restoreBackup};

QString toText(SceneDraftSnapshotKind value);
QString toQualifiedText(SceneDraftSnapshotKind value);
std::optional<SceneDraftSnapshotKind> tryParseSceneDraftSnapshotKind(QStringView text);

}  // namespace zelk
