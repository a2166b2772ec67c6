#pragma once
// A list of logs set aside as the open writes it, one entry for each file,
// each file there: what the notice's benchmarks open and dismiss.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace zelk::bench {

inline void listSetAsideLogs(const QString& databaseFile, int count) {
  QByteArray list = "[\n";
  for (int i = 0; i < count; ++i) {
    const QByteArray stamp = QByteArray::number(1700000000000000LL + i);
    const QString name = QFileInfo(databaseFile).fileName() + QStringLiteral("-wal.unfitting-") + QString::fromLatin1(stamp);
    QFile log(QFileInfo(databaseFile).absolutePath() + QLatin1Char('/') + name);
    if (!log.exists() && log.open(QIODevice::WriteOnly)) log.write("log");
    list += "  {\n    \"file\": \"" + name.toUtf8() + "\",\n    \"setAsideAt\": " + stamp +
            ",\n    \"by\": \"open\"\n  }" + (i + 1 < count ? ",\n" : "\n");
  }
  list += "]\n";
  QFile file(databaseFile + QStringLiteral(".set-aside-logs"));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(list);
}

}  // namespace zelk::bench
