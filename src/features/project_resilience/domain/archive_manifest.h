#pragma once
// `zelkproject.archive.json`, the manifest at the root of a portable archive.
#include <QByteArray>
#include <QString>

namespace zelk {

struct ArchiveManifest {
  static inline const QString kFormat = QStringLiteral("zelkproject-archive");
  static constexpr int kVersion = 1;

  QString projectId;
  int sourceSchemaVersion = 1;
  QString checksum;

  // {"format","version","projectId","sourceSchemaVersion","checksum"}, with
  // no whitespace at all.
  QByteArray toJsonText() const;
};

}  // namespace zelk
