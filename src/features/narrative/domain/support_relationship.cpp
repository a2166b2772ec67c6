#include "features/narrative/domain/support_relationship.h"

#include "core/errors.h"

namespace zelk {

namespace {

template <typename E, std::size_t N>
std::optional<E> fromToken(const std::array<E, N>& values, const QString& token) {
  for (E value : values) {
    if (supportToken(value) == token) return value;
  }
  return std::nullopt;
}

QString requireKey(QString value, const char* field) {
  if (value.trimmed().isEmpty()) {
    throw ArgumentError(QStringLiteral("%1 must not be blank").arg(QLatin1String(field)));
  }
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

std::optional<SupportType> supportTypeFromToken(const QString& token) { return fromToken(kAllSupportTypes, token); }
std::optional<SupportDuration> supportDurationFromToken(const QString& token) {
  return fromToken(kAllSupportDurations, token);
}
std::optional<SupportStatus> supportStatusFromToken(const QString& token) {
  return fromToken(kAllSupportStatuses, token);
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

QString supportSubtitle(const SupportRelationship& relationship) {
  const QString dot = QStringLiteral(" · ");
  return supportLabel(relationship.type()) + dot + supportLabel(relationship.duration()) + dot +
         supportLabel(relationship.status());
}

}  // namespace zelk
