/*
 * Defines the link between a novel and a character as a value that checks itself on construction,
 * and converts it to and from JSON. Both create and fromJson end in the constructor, so blank ids
 * and equal workspace ids are refused on either path. Parsing goes through small readers that turn
 * a missing or wrongly typed member into an exception naming the key. The mode's text comes from
 * linkModeToken, for writing as well as for matching on reading.
 */
#include "features/novel_workspaces/domain/novel_character_link.h"

#include "core/errors.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Gives the text put into error messages. A string appears without its JSON quotes, other values
// as compact JSON, and a missing member reads "null", just like an explicit JSON null.
QString describe(const Json* value) {
  if (value == nullptr) return QStringLiteral("null");
  return toQString(value->is_string() ? value->get<std::string>() : toCompactJson(*value));
}

// The result points into json and is valid only while that object lives unchanged. Null means the
// key is absent or json is not an object; an explicit JSON null comes back as a non-null pointer,
// so callers still test the type.
const Json* member(const Json& json, const char* key) {
  if (!json.is_object()) return nullptr;
  const auto found = json.find(key);
  return found == json.end() ? nullptr : &*found;
}

// Blank text passes here and is refused later by the constructor. A number 7 under "role" ends in:
// Expected text for "role" in novel-character link, found 7.
QString requireText(const Json& json, const char* key) {
  const Json* value = member(json, key);
  if (value == nullptr || !value->is_string()) {
    throw FormatException(QStringLiteral("Expected text for \"%1\" in novel-character link, found %2")
                              .arg(QLatin1String(key), describe(value)));
  }
  return toQString(value->get<std::string>());
}

// A missing member, a non-string and an unparsable string all leave parsed empty and share one
// message.
DateTime requireTime(const Json& json, const char* key) {
  const Json* value = member(json, key);
  std::optional<DateTime> parsed;
  if (value != nullptr && value->is_string()) parsed = DateTime::tryParse(toQString(value->get<std::string>()));
  if (!parsed) {
    throw FormatException(QStringLiteral("Invalid ") + QLatin1String(key) +
                          QStringLiteral(" timestamp in novel-character link"));
  }
  return *parsed;
}

}  // namespace

// These tokens are stored in the table and in JSON, so changing one makes existing data
// unreadable.
QString linkModeToken(LinkMode mode) {
  switch (mode) {
    case LinkMode::reference: return QStringLiteral("reference");
    case LinkMode::snapshot: return QStringLiteral("snapshot");
    case LinkMode::fork: return QStringLiteral("fork");
  }
  return {};
}

NovelCharacterLink::NovelCharacterLink(QString linkId, QString novelWorkspaceId, QString characterWorkspaceId,
                                       QString characterId, LinkMode linkMode, QString role, QString visibility,
                                       DateTime createdAt, DateTime updatedAt)
    : m_linkId(std::move(linkId)),
      m_novelWorkspaceId(std::move(novelWorkspaceId)),
      m_characterWorkspaceId(std::move(characterWorkspaceId)),
      m_characterId(std::move(characterId)),
      m_linkMode(linkMode),
      m_role(std::move(role)),
      m_visibility(std::move(visibility)),
      m_createdAt(createdAt),
      m_updatedAt(updatedAt) {
  // The checks read the members because the parameters have already been moved from.
  requireNotBlank(m_linkId, "linkId");
  requireNotBlank(m_novelWorkspaceId, "novelWorkspaceId");
  requireNotBlank(m_characterWorkspaceId, "characterWorkspaceId");
  requireNotBlank(m_characterId, "characterId");
  if (m_novelWorkspaceId == m_characterWorkspaceId) {
    throw ArgumentError(QStringLiteral("Novel and Character workspace IDs must differ."));
  }
  requireNotBlank(m_role, "role");
  requireNotBlank(m_visibility, "visibility");
}

// Takes its ids in a different order from the constructor; all are QString, so a mix-up compiles.
NovelCharacterLink NovelCharacterLink::create(const QString& characterId, const QString& characterWorkspaceId,
                                              const QString& linkId, const QString& novelWorkspaceId,
                                              const DateTime& now) {
  const DateTime utc = now.toUtc();
  return NovelCharacterLink(linkId, novelWorkspaceId, characterWorkspaceId, characterId, LinkMode::reference,
                            QStringLiteral("Character"), QStringLiteral("visible"), utc, utc);
}

Json NovelCharacterLink::toJson() const {
  Json json = Json::object();
  json["link_id"] = toStd(m_linkId);
  json["novel_workspace_id"] = toStd(m_novelWorkspaceId);
  json["character_workspace_id"] = toStd(m_characterWorkspaceId);
  json["character_id"] = toStd(m_characterId);
  // Not a field of the class but a constant, which fromJson demands back.
  json["owner"] = "novel";
  json["link_mode"] = toStd(linkModeToken(m_linkMode));
  json["role"] = toStd(m_role);
  json["visibility"] = toStd(m_visibility);
  json["created_at"] = toStd(m_createdAt.toIso8601String());
  json["updated_at"] = toStd(m_updatedAt.toIso8601String());
  return json;
}

NovelCharacterLink NovelCharacterLink::fromJson(const Json& json) {
  const Json* mode = member(json, "link_mode");
  // A value of another type, such as 5, is a FormatException. A missing member, a null or an
  // unknown string such as "copy" goes on to the ArgumentError below.
  if (mode != nullptr && !mode->is_string() && !mode->is_null()) {
    throw FormatException(QStringLiteral("Expected text for \"link_mode\" in novel-character link, found ") +
                          describe(mode));
  }
  std::optional<LinkMode> linkMode;
  if (mode != nullptr && mode->is_string()) {
    const QString token = toQString(mode->get<std::string>());
    for (const LinkMode candidate : {LinkMode::reference, LinkMode::snapshot, LinkMode::fork}) {
      if (linkModeToken(candidate) == token) linkMode = candidate;
    }
  }
  if (!linkMode) {
    throw ArgumentError(QStringLiteral("Invalid argument (link_mode): unsupported link mode: \"%1\"")
                            .arg(describe(mode)));
  }
  const Json* owner = member(json, "owner");
  if (owner == nullptr || !owner->is_string() || owner->get<std::string>() != "novel") {
    throw ArgumentError(QStringLiteral("Invalid argument (owner): must be \"novel\": \"%1\"").arg(describe(owner)));
  }
  QString linkId = requireText(json, "link_id");
  QString novelWorkspaceId = requireText(json, "novel_workspace_id");
  QString characterWorkspaceId = requireText(json, "character_workspace_id");
  QString characterId = requireText(json, "character_id");
  QString role = requireText(json, "role");
  QString visibility = requireText(json, "visibility");
  const DateTime createdAt = requireTime(json, "created_at");
  const DateTime updatedAt = requireTime(json, "updated_at");
  return NovelCharacterLink(std::move(linkId), std::move(novelWorkspaceId), std::move(characterWorkspaceId),
                            std::move(characterId), *linkMode, std::move(role), std::move(visibility), createdAt,
                            updatedAt);
}

}  // namespace zelk
