/*
 * Turns registry entries into JSON and back, and copies, compares and hashes them. Reading checks
 * each value through small helpers that throw a FormatException, and the model is built only after
 * every field has passed, so a bad entry never yields a half-filled one. Equality and hash cover
 * the same ten fields; a new field has to be added to both, and to both JSON directions.
 */
#include "core/domain/project_model.h"

#include "core/errors.h"

#include <QHashFunctions>

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Being noreturn, it lets callers dereference the iterator right after their check.
[[noreturn]] void fail(const char* key, const char* rule) {
  throw FormatException(QStringLiteral("Project entry \"%1\" %2").arg(QLatin1String(key), QLatin1String(rule)));
}

// A missing key and a null both fail here, while an empty string passes.
QString requiredText(const Json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || !found->is_string()) fail(key, "must be a string");
  return toQString(found->get<std::string>());
}

// A missing key and a null both give none, but a value of another type, such as the number 3,
// throws instead of counting as absent.
std::optional<QString> optionalText(const Json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) fail(key, "must be a string or null");
  return toQString(found->get<std::string>());
}

DateTime requiredTime(const Json& json, const char* key) { return DateTime::parse(requiredText(json, key)); }

}  // namespace

// Tests whether a change was given, not whether it holds text, so an empty path still replaces the
// old one. A new localPath leaves updatedAt as it was.
ProjectModel ProjectModel::copyWith(const Changes& changes) const {
  Fields fields = m_fields;
  if (changes.localPath) fields.localPath = *changes.localPath;
  if (changes.thumbnailPath) fields.thumbnailPath = *changes.thumbnailPath;
  if (changes.updatedAt) fields.updatedAt = *changes.updatedAt;
  if (changes.lastOpenedAt) fields.lastOpenedAt = *changes.lastOpenedAt;
  return ProjectModel(std::move(fields));
}

Json ProjectModel::toJson() const {
  Json tags = Json::array();
  for (const QString& tag : m_fields.tags) tags.push_back(toStd(tag));
  Json json = Json::object();
  json["id"] = toStd(m_fields.id);
  json["name"] = toStd(m_fields.name);
  json["description"] = toStd(m_fields.description);
  json["createdAt"] = toStd(m_fields.createdAt.toIso8601String());
  json["updatedAt"] = toStd(m_fields.updatedAt.toIso8601String());
  json["lastOpenedAt"] = toStd(m_fields.lastOpenedAt.toIso8601String());
  json["localPath"] = toStd(m_fields.localPath);
  json["version"] = toStd(m_fields.version);
  json["thumbnailPath"] = m_fields.thumbnailPath ? Json(toStd(*m_fields.thumbnailPath)) : Json(nullptr);
  json["tags"] = std::move(tags);
  return json;
}

ProjectModel ProjectModel::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatException(QStringLiteral("Project entry must be a JSON object"));
  Fields fields;
  fields.id = requiredText(json, "id");
  fields.name = requiredText(json, "name");
  fields.localPath = requiredText(json, "localPath");
  fields.createdAt = requiredTime(json, "createdAt");
  fields.updatedAt = requiredTime(json, "updatedAt");
  fields.lastOpenedAt = requiredTime(json, "lastOpenedAt");
  // Null or missing becomes empty text here, so toJson writes it back as "" rather than null.
  fields.description = optionalText(json, "description").value_or(QString());
  fields.version = optionalText(json, "version").value_or(kDefaultVersion);
  fields.thumbnailPath = optionalText(json, "thumbnailPath");
  const auto tags = json.find("tags");
  if (tags != json.end() && !tags->is_null()) {
    if (!tags->is_array()) fail("tags", "must be a list or null");
    for (const Json& tag : *tags) {
      if (!tag.is_string()) fail("tags", "must hold only strings");
      fields.tags.push_back(toQString(tag.get<std::string>()));
    }
  }
  return ProjectModel(std::move(fields));
}

bool ProjectModel::operator==(const ProjectModel& other) const {
  const Fields& a = m_fields;
  const Fields& b = other.m_fields;
  return a.id == b.id && a.name == b.name && a.description == b.description && a.createdAt == b.createdAt &&
         a.updatedAt == b.updatedAt && a.lastOpenedAt == b.lastOpenedAt && a.localPath == b.localPath &&
         a.version == b.version && a.thumbnailPath == b.thumbnailPath && a.tags == b.tags;
}

std::size_t qHash(const ProjectModel& model, std::size_t seed) {
  QtPrivate::QHashCombine combine;
  // The global qHash has to be named in full: inside this function the plain name finds only the
  // overload for ProjectModel.
  auto hashTime = [](const DateTime& time) {
    return ::qHash(time.microsecondsSinceEpoch()) ^ (time.isUtc() ? 0x9e3779b9u : 0u);
  };
  seed = combine(seed, model.id());
  seed = combine(seed, model.name());
  seed = combine(seed, model.description());
  seed = combine(seed, hashTime(model.createdAt()));
  seed = combine(seed, hashTime(model.updatedAt()));
  seed = combine(seed, hashTime(model.lastOpenedAt()));
  seed = combine(seed, model.localPath());
  seed = combine(seed, model.version());
  // Presence is mixed in before the path; without it, no thumbnail with the tag "x" would hash the
  // same as the thumbnail "x" with no tags.
  seed = combine(seed, model.thumbnailPath().has_value());
  if (model.thumbnailPath()) seed = combine(seed, *model.thumbnailPath());
  for (const QString& tag : model.tags()) seed = combine(seed, tag);
  return seed;
}

}  // namespace zelk
