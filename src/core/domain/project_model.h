#pragma once
// One entry of the project registry: what the project list shows about a
// project and where its package folder lies. An immutable value.
#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

class ProjectModel {
 public:
  static inline const QString kDefaultVersion = QStringLiteral("0.1.0");

  struct Fields {
    QString id;  // also the stem of the package folder name
    QString name;
    QString description;
    DateTime createdAt;
    DateTime updatedAt;
    DateTime lastOpenedAt;
    QString localPath;  // absolute path of `<id>.zelkproject`
    QString version = kDefaultVersion;
    std::optional<QString> thumbnailPath;
    QStringList tags;
  };

  // Arguments left out keep the current value; `copyWith` cannot clear the
  // thumbnail.
  struct Changes {
    std::optional<QString> localPath{};
    std::optional<QString> thumbnailPath{};
    std::optional<DateTime> updatedAt{};
    std::optional<DateTime> lastOpenedAt{};
  };

  explicit ProjectModel(Fields fields) : m_fields(std::move(fields)) {}

  const QString& id() const { return m_fields.id; }
  const QString& name() const { return m_fields.name; }
  const QString& description() const { return m_fields.description; }
  const DateTime& createdAt() const { return m_fields.createdAt; }
  const DateTime& updatedAt() const { return m_fields.updatedAt; }
  const DateTime& lastOpenedAt() const { return m_fields.lastOpenedAt; }
  const QString& localPath() const { return m_fields.localPath; }
  const QString& version() const { return m_fields.version; }
  const std::optional<QString>& thumbnailPath() const { return m_fields.thumbnailPath; }
  const QStringList& tags() const { return m_fields.tags; }

  ProjectModel copyWith(const Changes& changes) const;

  // Keys "id", "name", "description", "createdAt", "updatedAt",
  // "lastOpenedAt", "localPath", "version", "thumbnailPath", "tags", in this
  // order; times as ISO-8601 text, an absent thumbnail as null.
  Json toJson() const;
  // Throws FormatException when a required text is missing or not a text,
  // a time is not ISO-8601, or a tag is not a text.
  static ProjectModel fromJson(const Json& json);

  // All ten fields, the tags element by element in order.
  bool operator==(const ProjectModel& other) const;

 private:
  Fields m_fields;
};

std::size_t qHash(const ProjectModel& model, std::size_t seed = 0);

}  // namespace zelk
