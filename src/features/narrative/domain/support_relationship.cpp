/*
 * Maps the support enums to stored tokens and to display labels, and builds the relationship value
 * from them. Only tokens are read back: parsing walks the header's value arrays and compares each
 * value's token, so labels can be reworded without affecting it. The constructor refuses blank
 * keys before a relationship exists, and the hash, JSON and text forms are then derived from its
 * fields. The subtitle joins the three labels.
 */
#include "features/narrative/domain/support_relationship.h"

#include "core/errors.h"

#include <QHash>

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Tries the values in array order and returns the one whose token matches; a value left out of its
// array could be written but not read back. Labels such as "Mentor" do not match, as the
// comparison is exact and the token is "mentor".
template <typename E, std::size_t N>
E supportFromWire(const std::array<E, N>& values, const QString& token, const char* argument, const char* message) {
  for (E value : values) {
    if (supportToken(value) == token) return value;
  }
  throw ArgumentError(QStringLiteral("Invalid argument (%1): %2: \"%3\"")
                          .arg(QLatin1String(argument), QLatin1String(message), token));
}

// An absent note becomes null while an empty one stays an empty string, so the two remain distinct
// in the output.
Json noteJson(const std::optional<QString>& note) { return note ? Json(toStd(*note)) : Json(nullptr); }

// Passes the key through after the check, so it can be used in the member initialisers.
QString requireKey(QString value, const char* field) {
  requireNotBlank(value, field);
  return value;
}

}  // namespace

QString supportToken(SupportType value) {
  switch (value) {
    case SupportType::travelCompanion: return QStringLiteral("travel_companion");
    case SupportType::mentor: return QStringLiteral("mentor");
    case SupportType::informant: return QStringLiteral("informant");
    case SupportType::protector: return QStringLiteral("protector");
    case SupportType::supporter: return QStringLiteral("supporter");
  }
  // Reached only by a value outside the enumerators, such as one cast from a number; the result is
  // a null string.
  return {};
}

QString supportToken(SupportDuration value) {
  switch (value) {
    case SupportDuration::permanent: return QStringLiteral("permanent");
    case SupportDuration::temporary: return QStringLiteral("temporary");
    case SupportDuration::recurring: return QStringLiteral("recurring");
    case SupportDuration::unspecified: return QStringLiteral("unspecified");
  }
  return {};
}

QString supportToken(SupportStatus value) {
  switch (value) {
    case SupportStatus::active: return QStringLiteral("active");
    case SupportStatus::separated: return QStringLiteral("separated");
    case SupportStatus::terminated: return QStringLiteral("terminated");
    case SupportStatus::unspecified: return QStringLiteral("unspecified");
  }
  return {};
}

SupportType supportTypeFromWire(const QString& token) {
  return supportFromWire(kAllSupportTypes, token, "type", "Unknown support type");
}
SupportDuration supportDurationFromWire(const QString& token) {
  return supportFromWire(kAllSupportDurations, token, "duration", "Unknown duration");
}
SupportStatus supportStatusFromWire(const QString& token) {
  return supportFromWire(kAllSupportStatuses, token, "status", "Unknown support status");
}

QString supportLabel(SupportType value) {
  switch (value) {
    case SupportType::travelCompanion: return QStringLiteral("Travel companion");
    case SupportType::mentor: return QStringLiteral("Mentor");
    case SupportType::informant: return QStringLiteral("Informant");
    case SupportType::protector: return QStringLiteral("Protector");
    case SupportType::supporter: return QStringLiteral("Supporter");
  }
  return {};
}

QString supportLabel(SupportDuration value) {
  switch (value) {
    case SupportDuration::permanent: return QStringLiteral("Permanent");
    case SupportDuration::temporary: return QStringLiteral("Temporary");
    case SupportDuration::recurring: return QStringLiteral("Recurring");
    // Duration and status share this mark, so a label alone does not tell which of them is
    // unspecified.
    case SupportDuration::unspecified: return QStringLiteral("—");
  }
  return {};
}

QString supportLabel(SupportStatus value) {
  switch (value) {
    case SupportStatus::active: return QStringLiteral("Active");
    case SupportStatus::separated: return QStringLiteral("Separated");
    case SupportStatus::terminated: return QStringLiteral("Terminated");
    case SupportStatus::unspecified: return QStringLiteral("—");
  }
  return {};
}

// Members are initialised in their declaration order, source, supported, story, so with several
// blank keys the source is reported if it is among them. The notes are not checked and may be
// empty.
SupportRelationship::SupportRelationship(QString sourceCharacterId, QString supportedId,
                                         QString storyNovelWorkspaceId, SupportType type,
                                         SupportDuration duration, SupportStatus status,
                                         std::optional<QString> purpose, std::optional<QString> separationReason)
    : m_sourceCharacterId(requireKey(std::move(sourceCharacterId), "sourceCharacterId")),
      m_supportedId(requireKey(std::move(supportedId), "supportedId")),
      m_storyNovelWorkspaceId(requireKey(std::move(storyNovelWorkspaceId), "storyNovelWorkspaceId")),
      m_type(type),
      m_duration(duration),
      m_status(status),
      m_purpose(std::move(purpose)),
      m_separationReason(std::move(separationReason)) {}

std::size_t SupportRelationship::hash() const {
  // The has_value flags separate an absent note from an empty one, which would both hash as an
  // empty string; equality tells them apart too.
  return qHashMulti(0, m_sourceCharacterId, m_supportedId, m_storyNovelWorkspaceId, static_cast<int>(m_type),
                    static_cast<int>(m_duration), static_cast<int>(m_status), m_purpose.has_value(),
                    m_purpose.value_or(QString()), m_separationReason.has_value(),
                    m_separationReason.value_or(QString()));
}

Json SupportRelationship::toJson() const {
  Json json = Json::object();
  json["source_character_id"] = toStd(m_sourceCharacterId);
  json["supported_id"] = toStd(m_supportedId);
  json["story_novel_workspace_id"] = toStd(m_storyNovelWorkspaceId);
  json["type"] = toStd(supportToken(m_type));
  json["duration"] = toStd(supportToken(m_duration));
  json["status"] = toStd(supportToken(m_status));
  json["purpose"] = noteJson(m_purpose);
  json["separation_reason"] = noteJson(m_separationReason);
  return json;
}

QString SupportRelationship::toString() const {
  return QStringLiteral("SupportRelationship(source: %1, supported: %2, story: %3, type: %4, duration: %5, status: %6)")
      .arg(m_sourceCharacterId, m_supportedId, m_storyNovelWorkspaceId, supportToken(m_type),
           supportToken(m_duration), supportToken(m_status));
}

// An unspecified part keeps its place, so a mentor with neither duration nor status reads "Mentor
// · — · —".
QString supportSubtitle(const SupportRelationship& relationship) {
  const QString dot = QStringLiteral(" · ");
  return supportLabel(relationship.type()) + dot + supportLabel(relationship.duration()) + dot +
         supportLabel(relationship.status());
}

}  // namespace zelk
