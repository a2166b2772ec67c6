#pragma once
// `manifest/project.json` of a package: which project the package holds and
// which format it is in. An immutable value.
#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QString>
#include <QStringList>

namespace zelk {

class ProjectManifest {
 public:
  static constexpr int kSchemaVersion = 16;
  static inline const QString kDefaultDatabaseFile = QStringLiteral("database/project.db");

  struct Fields {
    int schemaVersion = kSchemaVersion;
    QString projectId;
    QString name;
    QString description;
    DateTime createdAt;
    DateTime updatedAt;
    QString applicationVersion;
    QString databaseFile = kDefaultDatabaseFile;
    QString projectVersion;
    QStringList tags;
  };

  explicit ProjectManifest(Fields fields) : m_fields(std::move(fields)) {}

  int schemaVersion() const { return m_fields.schemaVersion; }
  const QString& projectId() const { return m_fields.projectId; }
  const QString& name() const { return m_fields.name; }
  const QString& description() const { return m_fields.description; }
  const DateTime& createdAt() const { return m_fields.createdAt; }
  const DateTime& updatedAt() const { return m_fields.updatedAt; }
  const QString& applicationVersion() const { return m_fields.applicationVersion; }
  const QString& databaseFile() const { return m_fields.databaseFile; }
  const QString& projectVersion() const { return m_fields.projectVersion; }
  const QStringList& tags() const { return m_fields.tags; }

  Json toJson() const;
  // Two-space indentation, no final newline: the form of the file and of
  // the creation marker.
  QString toJsonText() const;
  // Reads the current form and the older, looser ones. Every failure is a
  // FormatException; callers treat it as an unreadable manifest.
  static ProjectManifest fromJson(const Json& json);
  // Parses the text first; a parse failure is a FormatException too.
  static ProjectManifest fromJsonText(const QByteArray& utf8);

  // The JSON object of a manifest file. A file that is not a JSON object
  // (cut short or damaged) is replaced by `<file>.bak` when that one is, and
  // kept as `<file>.unreadable-<microseconds>`; without a usable backup it
  // raises FormatException and nothing changes. A file that parses is never
  // replaced, whatever it holds. File errors pass through.
  static Json readJsonWithFallback(const QString& file);
  // The same, decoded with fromJson.
  static ProjectManifest readWithFallback(const QString& file);

 private:
  Fields m_fields;
};

}  // namespace zelk
