#pragma once
// The editable part of a poster: its text fields by key and its images by
// slot key. Absent keys are empty.
#include <QMap>
#include <QString>

namespace zelk {

struct PosterDocument {
  QMap<QString, QString> fields;
  QMap<QString, QString> images;  // slot key -> image file

  QString field(const QString& key) const { return fields.value(key); }
  bool operator==(const PosterDocument& other) const = default;
};

}  // namespace zelk
