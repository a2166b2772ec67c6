#pragma once
// A character of the project taking part in a novel workspace, and how the
// novel holds it.
#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QString>

namespace zelk {

// Made in the app a link is always `reference`; the others arrive through
// archives.
enum class LinkMode { reference, snapshot, fork };

QString linkModeToken(LinkMode mode);

class NovelCharacterLink {
 public:
  // Throws an ArgumentError for the first blank field (linkId first), and
  // "Novel and Character workspace IDs must differ." when the two workspace
  // ids are the same.
  NovelCharacterLink(QString linkId, QString novelWorkspaceId, QString characterWorkspaceId, QString characterId,
                     LinkMode linkMode, QString role, QString visibility, DateTime createdAt, DateTime updatedAt);

  // A reference link with role "Character", visibility "visible", created
  // and updated now in UTC.
  static NovelCharacterLink create(const QString& characterId, const QString& characterWorkspaceId,
                                   const QString& linkId, const QString& novelWorkspaceId, const DateTime& now);

  const QString& linkId() const { return m_linkId; }
  const QString& novelWorkspaceId() const { return m_novelWorkspaceId; }
  const QString& characterWorkspaceId() const { return m_characterWorkspaceId; }
  const QString& characterId() const { return m_characterId; }
  LinkMode linkMode() const { return m_linkMode; }
  const QString& role() const { return m_role; }
  const QString& visibility() const { return m_visibility; }
  const DateTime& createdAt() const { return m_createdAt; }
  const DateTime& updatedAt() const { return m_updatedAt; }

  // The ten keys in their fixed order, "owner" always "novel".
  Json toJson() const;
  // Throws an ArgumentError for "link_mode" or "owner", a FormatException
  // for a missing or non-text field or an unreadable time; times keep the
  // zone they were written with.
  static NovelCharacterLink fromJson(const Json& json);

  bool operator==(const NovelCharacterLink&) const = default;

 private:
  QString m_linkId;
  QString m_novelWorkspaceId;
  QString m_characterWorkspaceId;
  QString m_characterId;
  LinkMode m_linkMode;
  QString m_role;
  QString m_visibility;
  DateTime m_createdAt;
  DateTime m_updatedAt;
};

}  // namespace zelk
