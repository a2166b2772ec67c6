/*
 * Maps the manifest to JSON and back, and repairs a damaged file from its backup. Writing gives
 * one form; reading also takes looser ones, through helpers that treat an absent or null member
 * apart from one of the wrong type, which raises FormatException. Reading from a file first
 * obtains a JSON object, from the file or its backup, and only then decodes the fields, so a bad
 * field does not bring in the backup.
 */
#include "project_store/project_package/project_manifest.h"

#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace zelk {

namespace {

// The pointer reaches into `object` and holds only while that lives unchanged. Null means the key
// is missing; a JSON null comes back as a value, which is why isAbsent tests for both.
const Json* find(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool isAbsent(const Json* value) { return value == nullptr || value->is_null(); }

[[noreturn]] void typeError(const char* key, const char* expected) {
  throw FormatException(QStringLiteral("Project manifest field \"%1\" must be %2")
                            .arg(QLatin1String(key), QLatin1String(expected)));
}

// A JSON null is refused here just like a missing key, since neither is a string.
QString requiredText(const Json* value, const char* key) {
  if (value == nullptr || !value->is_string()) typeError(key, "a text");
  return toQString(value->get<std::string>());
}

// A text or null; absent or null gives `fallback`.
QString optionalText(const Json* value, const char* key, const QString& fallback) {
  if (isAbsent(value)) return fallback;
  if (!value->is_string()) typeError(key, "a text or null");
  return toQString(value->get<std::string>());
}

DateTime requiredTime(const Json* value, const char* key) { return DateTime::parse(requiredText(value, key)); }

}  // namespace

Json ProjectManifest::toJson() const {
  Json tags = Json::array();
  for (const QString& tag : m_fields.tags) tags.push_back(toStd(tag));
  Json json = Json::object();
  json["format"] = "zelkproject";
  json["schemaVersion"] = m_fields.schemaVersion;
  json["projectId"] = toStd(m_fields.projectId);
  json["name"] = toStd(m_fields.name);
  json["description"] = toStd(m_fields.description);
  json["createdAt"] = toStd(m_fields.createdAt.toIso8601String());
  json["updatedAt"] = toStd(m_fields.updatedAt.toIso8601String());
  // Of this object only `version` is read back; fromJson ignores the name, as it does `format` and
  // `assets`.
  json["application"] = Json{{"name", "Zelk Talvenor Studio"}, {"version", toStd(m_fields.applicationVersion)}};
  json["database"] = Json{{"file", toStd(m_fields.databaseFile)}};
  json["assets"] = Json{{"root", "assets"}};
  json["projectVersion"] = toStd(m_fields.projectVersion);
  json["tags"] = std::move(tags);
  return json;
}

QString ProjectManifest::toJsonText() const { return toQString(toPrettyJson(toJson())); }

ProjectManifest ProjectManifest::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatException(QStringLiteral("Project manifest must be a JSON object"));
  Fields fields;

  const Json* version = find(json, "schemaVersion");
  // No version at all means the first format, not the current one, although Fields starts out with
  // kSchemaVersion.
  if (isAbsent(version)) {
    fields.schemaVersion = 1;
  } else if (version->is_number_integer()) {
    // Compared at 64 bits before it is narrowed: 4294967297 is refused here, whereas cast to a
    // 32-bit int first it would become 1 and pass.
    const auto value = version->get<std::int64_t>();
    if (value > kSchemaVersion) {
      throw FormatException(QStringLiteral("Unsupported project manifest schema version: ") + QString::number(value));
    }
    fields.schemaVersion = static_cast<int>(value);
  } else {
    typeError("schemaVersion", "an integer or null");
  }

  const Json* application = find(json, "application");
  if (!isAbsent(application) && !application->is_object()) typeError("application", "an object or null");
  fields.applicationVersion = isAbsent(application)
                                  ? QStringLiteral("unknown")
                                  : optionalText(find(*application, "version"), "version", QStringLiteral("unknown"));

  const Json* database = find(json, "database");
  // The database is either an object with `file`, as toJson writes it, or a bare text. The
  // defaults differ: `{}` gives "database/project.db", but an absent or null member gives
  // "project.db". A number or a list lands in the second branch and is refused there.
  if (database != nullptr && database->is_object()) {
    fields.databaseFile = optionalText(find(*database, "file"), "file", kDefaultDatabaseFile);
  } else {
    fields.databaseFile = optionalText(database, "database", QStringLiteral("project.db"));
  }

  const Json* projectId = find(json, "projectId");
  // `id` is looked at only when `projectId` is absent or null. An error names `projectId` in both
  // cases.
  fields.projectId = requiredText(isAbsent(projectId) ? find(json, "id") : projectId, "projectId");
  fields.name = requiredText(find(json, "name"), "name");
  fields.description = optionalText(find(json, "description"), "description", QString());

  const Json* projectVersion = find(json, "projectVersion");
  // `version` at the top level stands in for a missing `projectVersion`: {"version": "2.0"} gives
  // "2.0", and neither member gives "0.1.0". An empty `projectVersion` counts as present and stays
  // empty.
  if (isAbsent(projectVersion)) {
    fields.projectVersion = optionalText(find(json, "version"), "version", QStringLiteral("0.1.0"));
  } else {
    fields.projectVersion = optionalText(projectVersion, "projectVersion", QString());
  }

  fields.createdAt = requiredTime(find(json, "createdAt"), "createdAt");
  fields.updatedAt = requiredTime(find(json, "updatedAt"), "updatedAt");

  const Json* tags = find(json, "tags");
  if (!isAbsent(tags)) {
    if (!tags->is_array()) typeError("tags", "a list or null");
    for (const Json& tag : *tags) {
      if (!tag.is_string()) typeError("tags", "a list of texts");
      fields.tags.push_back(toQString(tag.get<std::string>()));
    }
  }
  return ProjectManifest(std::move(fields));
}

ProjectManifest ProjectManifest::fromJsonText(const QByteArray& utf8) { return fromJson(parseJson(utf8)); }

namespace {

// None covers both text that does not parse and valid JSON of another kind, such as `[]`; the
// caller treats the two alike as damage.
std::optional<Json> parsedObject(const QByteArray& bytes) {
  try {
    Json json = parseJson(bytes);
    if (json.is_object()) return json;
  } catch (const FormatException&) {
  }
  return std::nullopt;
}

}  // namespace

Json ProjectManifest::readJsonWithFallback(const QString& file) {
  // The manifest lies at <package>/manifest/project.json, and is read
  // through no link, as every record of the package.
  const QString root = paths::dirName(paths::dirName(file));
  const QByteArray bytes = fs::readFileInside(root, file);
  if (std::optional<Json> json = parsedObject(bytes)) return std::move(*json);
  const QString backup = file + QStringLiteral(".bak");
  const std::optional<Json> previous =
      fs::exists(backup) ? parsedObject(fs::readFileInside(root, backup)) : std::nullopt;
  // Thrown before the first write: the backup has to prove itself an object before the damaged
  // file is touched.
  if (!previous) throw FormatException(QStringLiteral("Project manifest must be a JSON object: ") + file);

  // The damaged file is kept beside, and the manifest is whole at every
  // moment of the repair: a crash leaves the damaged one or the backup.
  const QString stamp = QString::number(SystemClock::instance().nowUtc().microsecondsSinceEpoch());
  // Uses the bytes already read, and must come before the rename below, which takes the damaged
  // file's place. The stamp in the name keeps copies from separate repairs apart.
  fs::writeFileInside(root, file + QStringLiteral(".unreadable-") + stamp, bytes);
  const QString temporary = file + QStringLiteral(".tmp");
  // The backup's bytes are copied instead of the backup being renamed, so `.bak` is still there if
  // the manifest is damaged again.
  fs::writeTemporaryFileInside(root, temporary, fs::readFileInside(root, backup));
  fs::renameInside(root, temporary, file);
  fs::syncDirectory(paths::dirName(file));
  return *previous;
}

// Decoding runs after a repair has finished. A backup that is an object but lacks, say, `name`
// therefore raises FormatException with the manifest file already replaced.
ProjectManifest ProjectManifest::readWithFallback(const QString& file) { return fromJson(readJsonWithFallback(file)); }

}  // namespace zelk
