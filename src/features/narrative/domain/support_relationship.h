#pragma once
// The support one character gives another character or a faction in one
// novel: who, where, in what way, for how long and in what state.
#include "core/json/json.h"

#include <QString>

#include <array>
#include <optional>

namespace zelk {

enum class SupportType { travelCompanion, mentor, informant, protector, supporter };
enum class SupportDuration { permanent, temporary, recurring, unspecified };
enum class SupportStatus { active, separated, terminated, unspecified };

inline constexpr std::array<SupportType, 5> kAllSupportTypes = {
    SupportType::travelCompanion, SupportType::mentor, SupportType::informant, SupportType::protector,
    SupportType::supporter};
inline constexpr std::array<SupportDuration, 4> kAllSupportDurations = {
    SupportDuration::permanent, SupportDuration::temporary, SupportDuration::recurring,
    SupportDuration::unspecified};
inline constexpr std::array<SupportStatus, 4> kAllSupportStatuses = {
    SupportStatus::active, SupportStatus::separated, SupportStatus::terminated, SupportStatus::unspecified};

// The stored tokens: the value's name, except "travel_companion".
QString supportToken(SupportType value);
QString supportToken(SupportDuration value);
QString supportToken(SupportStatus value);
// Exact, case-sensitive matches; an unknown token throws an ArgumentError
// naming "type", "duration" or "status".
SupportType supportTypeFromWire(const QString& token);
SupportDuration supportDurationFromWire(const QString& token);
SupportStatus supportStatusFromWire(const QString& token);

// What the screens show; an unspecified duration or status reads "—".
QString supportLabel(SupportType value);
QString supportLabel(SupportDuration value);
QString supportLabel(SupportStatus value);

class SupportRelationship {
 public:
  // Throws an ArgumentError naming the first blank key field.
  SupportRelationship(QString sourceCharacterId, QString supportedId, QString storyNovelWorkspaceId,
                      SupportType type, SupportDuration duration, SupportStatus status,
                      std::optional<QString> purpose = std::nullopt,
                      std::optional<QString> separationReason = std::nullopt);

  const QString& sourceCharacterId() const { return m_sourceCharacterId; }
  const QString& supportedId() const { return m_supportedId; }
  const QString& storyNovelWorkspaceId() const { return m_storyNovelWorkspaceId; }
  SupportType type() const { return m_type; }
  SupportDuration duration() const { return m_duration; }
  SupportStatus status() const { return m_status; }
  const std::optional<QString>& purpose() const { return m_purpose; }
  const std::optional<QString>& separationReason() const { return m_separationReason; }

  bool sameKey(const SupportRelationship& other) const {
    return m_sourceCharacterId == other.m_sourceCharacterId && m_supportedId == other.m_supportedId &&
           m_storyNovelWorkspaceId == other.m_storyNovelWorkspaceId;
  }
  bool operator==(const SupportRelationship& other) const = default;
  // Over all eight fields, like equality.
  std::size_t hash() const;

  // Tokens for the three values, null for an absent note.
  Json toJson() const;
  // The key and the three values; the notes are left out.
  QString toString() const;

 private:
  QString m_sourceCharacterId;
  QString m_supportedId;
  QString m_storyNovelWorkspaceId;
  SupportType m_type;
  SupportDuration m_duration;
  SupportStatus m_status;
  std::optional<QString> m_purpose;
  std::optional<QString> m_separationReason;
};

// "Mentor · Permanent · Active".
QString supportSubtitle(const SupportRelationship& relationship);

}  // namespace zelk
