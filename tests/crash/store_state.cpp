/*
 * Turns a store's folder tree into a map from path to readable text, and compares two such maps.
 * captureStoreState first records the outcomes of the next start, then lets Capture walk the tree.
 * Capture reads databases as schema and rows, backups by whether their digests hold, and other
 * files as text or a digest. StoreNames::normalize replaces the work folder and random ids with
 * fixed marks, so that runs with different ids can be compared. compareStates then lists the keys
 * whose presence or text differs, and describeDifference shortens one of them for a failure
 * message.
 */
#include "store_state.h"

#include "core/json/json.h"
#include "project_store/persistence/content_fingerprints.h"
#include "project_store/persistence/project_backup_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk::testing {

namespace {

// Stands in for the missing side of a difference when a key exists in one state only.
const QString kNone = QStringLiteral("(none)");

// An empty relative path means the walk's top folder, so names there get no leading slash.
QString join(const QString& relative, const QString& name) {
  return relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
}

// Gives short UTF-8 text as it is and anything else as a digest with its size, so a file of 2001
// bytes is compared by hash. A file that cannot be opened yields a fixed text instead of stopping
// the capture.
QString fileText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(unreadable file)");
  const QByteArray bytes = file.readAll();
  // Stateless makes a sequence cut off at the end of the bytes an error, instead of being held
  // back for a next call.
  auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // Must run before hasError() is asked, since decoding is what sets the error.
  const QString text = decoder(bytes);
  if (bytes.size() <= 2000 && !decoder.hasError() && !bytes.contains('\0')) return text;
  return QStringLiteral("sha256 %1 (%2 bytes)")
      .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()))
      .arg(bytes.size());
}

// NULL and blobs get a written form of their own, so the bytes 01 ff read x'01ff'. Numbers go
// through SQLite's own conversion to text.
QString columnText(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
      return QStringLiteral("NULL");
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
      return QStringLiteral("x'") +
             QString::fromLatin1(QByteArray(data, sqlite3_column_bytes(statement, column)).toHex()) + QLatin1Char('\'');
    }
    default:
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                               sqlite3_column_bytes(statement, column));
  }
}

// Rows of a query, each as its columns joined by "|".
QStringList rowsOf(sqlite3* db, const QString& sql, QString& error) {
  QStringList rows;
  sqlite3_stmt* statement = nullptr;
  // A failed prepare leaves the statement null, so the early return has nothing to finalize.
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
    error = QString::fromUtf8(sqlite3_errmsg(db));
    return rows;
  }
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    QStringList columns;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) columns.push_back(columnText(statement, i));
    rows.push_back(columns.join(QLatin1Char('|')));
  }
  // The loop ends on anything but a row. Only SQLITE_DONE means the result was complete; otherwise
  // the rows read so far are returned along with the error.
  if (step != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(statement);
  return rows;
}

// The schema and every row, one per line; rows in a fixed order.
QString readDatabaseText(const QString& path) {
  sqlite3* db = nullptr;
  QString error;
  QStringList lines;
  // Without the create flag a missing file is an error rather than a new, empty database.
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = QString::fromUtf8(sqlite3_errmsg(db));
  } else {
    lines.push_back(QStringLiteral("user_version ") +
                    rowsOf(db, QStringLiteral("PRAGMA user_version"), error).join(""));
    const QStringList schema =
        rowsOf(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"), error);
    lines += schema;
    // SQLite's internal tables are left out of the rows, though the schema lines above may still
    // name them.
    const QStringList tables =
        rowsOf(db,
               QStringLiteral(
                   "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
               error);
    for (const QString& table : tables) {
      // A quote inside a quoted SQL name is doubled: the table a"b is queried as "a""b".
      QString quoted = table;
      quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      QStringList rows = rowsOf(db, QStringLiteral("SELECT * FROM \"%1\"").arg(quoted), error);
      // The query has no ORDER BY, so the rows are sorted as text to make their order independent
      // of how they are stored.
      rows.sort();
      for (const QString& row : rows) lines.push_back(table + QStringLiteral(": ") + row);
    }
  }
  // Also needed after a failed open, which usually still hands back a connection; closing null
  // does nothing.
  sqlite3_close(db);
  // The error joins the lines already read, so a damaged database shows up as a difference in
  // state.
  if (!error.isEmpty()) lines.push_back(QStringLiteral("unreadable database: ") + error);
  return lines.join(QLatin1Char('\n'));
}

// Most kill points leave a database byte for byte as another run did, so
// its text is kept by content. Bytes that every write transaction changes
// (the change counter and the version it is valid for) do not count; a file
// with a journal beside it reads differently, so it is always read.
QString databaseText(const QString& path) {
  // Keyed by the file's bytes and holding text before normalization, because the names to replace
  // belong to the caller and may differ between calls with equal bytes.
  static std::map<QByteArray, QString> known;
  if (QFileInfo::exists(path + QStringLiteral("-journal")) || QFileInfo::exists(path + QStringLiteral("-wal"))) {
    return readDatabaseText(path);
  }
  // Plain reads: QFile copies a large file through its buffer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    if (fd >= 0) ::close(fd);
    return readDatabaseText(path);
  }
  QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
  qsizetype done = 0;
  // A read may return fewer bytes than asked for, so it goes on until the size is reached, the
  // file ends or an error occurs.
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    if (n <= 0) break;
    done += n;
  }
  ::close(fd);
  // The buffer was not initialized, so the part that was never filled must not become part of the
  // key.
  bytes.truncate(done);
  // The SQLite header takes up the first 100 bytes; a shorter file has no whole header and is
  // looked up unchanged.
  if (bytes.size() >= 100) {
    std::fill_n(bytes.data() + 24, 4, '\0');
    std::fill_n(bytes.data() + 92, 4, '\0');
  }
  const auto found = known.find(bytes);
  if (found != known.end()) return found->second;
  return known[bytes] = readDatabaseText(path);
}

// Lists paths relative to the starting folder, going down into real folders. A link is listed by
// name and not followed, and an empty folder leaves no entry.
QStringList filesBelow(const QString& folder, const QString& relative = QString()) {
  QStringList files;
  const QFileInfoList items =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& item : items) {
    if (item.isDir() && !item.isSymLink()) {
      files += filesBelow(item.filePath(), join(relative, item.fileName()));
    } else {
      files.push_back(join(relative, item.fileName()));
    }
  }
  return files;
}

// Equal sizes plus a match for each recorded path mean both sides name the same files: two
// recorded against three computed fails at once. A section absent from the metadata arrives as
// null, which is no object and so never matches.
bool digestsMatch(const Json& recorded, const FileDigestMap& computed) {
  if (!recorded.is_object() || recorded.size() != computed.size()) return false;
  for (const auto& [relative, digest] : recorded.items()) {
    const auto found = computed.find(toQString(relative));
    if (!digest.is_string() || found == computed.end() || toQString(digest.get<std::string>()) != found->second) {
      return false;
    }
  }
  return true;
}

// The type and note are filled in only for a complete backup, the problem only for an incomplete
// one.
struct BackupCheck {
  bool complete = false;
  QString type;
  QString note;
  QString problem;
};

// Complete means a restore would accept it: metadata present and every
// recorded digest matching the copied files.
BackupCheck checkBackup(const QString& folder) {
  BackupCheck check;
  const QString metadataFile = folder + QLatin1Char('/') + ProjectBackupService::kMetadataFile;
  if (!QFileInfo::exists(metadataFile)) {
    check.problem = QStringLiteral("no backup.json");
    return check;
  }
  // Stays null when parsing throws, so the object test below reports the metadata as unreadable.
  Json metadata;
  try {
    QFile file(metadataFile);
    file.open(QIODevice::ReadOnly);
    metadata = parseJson(file.readAll());
  } catch (const std::exception&) {
  }
  // The order matters: contains() must come before operator[], which would insert a missing key,
  // and the value() calls further down throw on anything but an object.
  if (!metadata.is_object() || !metadata.contains("type") || !metadata["type"].is_string() ||
      !metadata.contains("note") || !metadata["note"].is_string()) {
    check.problem = QStringLiteral("unreadable backup.json");
    return check;
  }
  const QString manifest = folder + QStringLiteral("/project.json");
  const QString database = folder + QStringLiteral("/project.db");
  // Existence is tested first, so the two digests are computed only when both files are there.
  const bool filesMatch =
      QFileInfo::exists(manifest) && QFileInfo::exists(database) &&
      digestsMatch(metadata.value("files", Json()), {{QStringLiteral("project.json"), fileDigest(manifest)},
                                                     {QStringLiteral("project.db"), fileDigest(database)}});
  const FileDigestMap workspaces =
      directoryFingerprints(folder + QStringLiteral("/workspaces"), LinkPolicy::countLinkedFiles);
  const FileDigestMap assets = directoryFingerprints(folder + QStringLiteral("/assets"), LinkPolicy::countLinkedFiles);
  if (!filesMatch || !digestsMatch(metadata.value("workspaceFiles", Json()), workspaces) ||
      !digestsMatch(metadata.value("assetFiles", Json()), assets)) {
    check.problem = QStringLiteral("copies differ from backup.json");
    return check;
  }
  check.complete = true;
  check.type = toQString(metadata["type"].get<std::string>());
  check.note = toQString(metadata["note"].get<std::string>());
  return check;
}

// A rollback journal killed before its header was written (SQLite writes
// the header last, once the pages it keeps are on disk) is never played
// back; the next write transaction replaces it.
bool isHotJournal(const QString& path) {
  // An empty journal, or one that cannot be opened, counts as not hot too, because one byte must
  // actually be read.
  QFile journal(path);
  char first = 0;
  return journal.open(QIODevice::ReadOnly) && journal.read(&first, 1) == 1 && first != 0;
}

// Writes into the caller's state and keeps only references, so both the names and the state must
// outlive it.
class Capture {
 public:
  Capture(const StoreNames& names, StoreState& state) : m_names(names), m_state(state) {}

  void folder(const QString& path, const QString& relative) {
    const QFileInfoList items =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& item : items) {
      const QString name = item.fileName();
      const QString inner = join(relative, name);
      if (ignored(item, relative)) continue;
      const QString key = m_names.normalize(inner);
      // Tested before isDir(), which follows links: a link to a folder would otherwise be walked
      // as if its contents lay here.
      if (item.isSymLink()) {
        m_state[key] = QStringLiteral("-> ") + m_names.normalize(item.symLinkTarget());
      } else if (item.isDir()) {
        // A folder gets a key of its own, ending in a slash, so that an empty or missing folder
        // counts in the comparison.
        m_state[key + QLatin1Char('/')] = QString();
        if (name == QLatin1String("backups") && relative.endsWith(QStringLiteral(".zelkproject"))) {
          backups(item.filePath(), key);
        } else {
          // Passes on the real path, not the normalized key, since the suffix tests on parent
          // folders and the next normalization work from it.
          folder(item.filePath(), inner);
        }
      } else if (name.endsWith(QStringLiteral(".db.log-owner"))) {
        // A token each session draws anew: only that the record is there.
        m_state[key] = QStringLiteral("{record of the log's owner}");
      } else if (name.endsWith(QStringLiteral(".db"))) {
        // Sorted again once random ids are replaced: rows keyed by them
        // would otherwise come in another order each run.
        QStringList lines = m_names.normalize(databaseText(item.filePath())).split(QLatin1Char('\n'));
        lines.sort();
        m_state[key] = lines.join(QLatin1Char('\n'));
      } else {
        m_state[key] = m_names.normalize(fileText(item.filePath()));
      }
    }
  }

 private:
  // Names what may differ between runs without counting as a difference. The parent is the path
  // below the work folder, so "/recovery" matches only a recovery folder that lies inside another.
  static bool ignored(const QFileInfo& item, const QString& parent) {
    const QString name = item.fileName();
    if (name.endsWith(QStringLiteral(".audit.log")) || name.endsWith(QStringLiteral(".bak"))) return true;
    if (name == QLatin1String("projects.json.tmp") || name == QLatin1String(".zt_move_write_probe")) return true;
    if (name == QLatin1String("restore-staging.json.tmp") && parent.endsWith(QStringLiteral("/recovery"))) return true;
    if (name.endsWith(QStringLiteral(".db-journal")) && !isHotJournal(item.filePath())) return true;
    if (item.isDir() && name.startsWith(QStringLiteral("stale-session-")) &&
        parent.endsWith(QStringLiteral("/recovery"))) {
      return true;
    }
    // The journal's entries and the newer texts landed beside them: what
    // they hold is what the next start reads, under "@drafts".
    return (name.endsWith(QStringLiteral(".json.tmp")) || name.endsWith(QStringLiteral(".json"))) &&
           parent.endsWith(QStringLiteral("/draft-journal"));
  }

  // Complete backups by type with their notes; incomplete ones with what
  // they hold.
  void backups(const QString& path, const QString& key) {
    // Backup folders are grouped by type, and equal notes of one type merge. Two manual backups
    // noted "b" and "a" become the key ending in "/{manual}" with the text "a; b".
    std::map<QString, std::set<QString>> complete;
    QStringList incomplete;
    const QFileInfoList items =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& item : items) {
      if (!item.isDir() || item.isSymLink()) {
        m_state[key + QLatin1Char('/') + m_names.normalize(item.fileName())] = fileText(item.filePath());
        continue;
      }
      const BackupCheck check = checkBackup(item.filePath());
      if (check.complete) {
        complete[check.type].insert(check.note);
      } else {
        incomplete.push_back(m_names.normalize(item.fileName()) + QStringLiteral(" (") + check.problem +
                             QStringLiteral("): ") + filesBelow(item.filePath()).join(QStringLiteral(", ")));
      }
    }
    for (const auto& [type, notes] : complete) {
      m_state[key + QStringLiteral("/{") + type + QLatin1Char('}')] =
          QStringList(notes.begin(), notes.end()).join(QStringLiteral("; "));
    }
    if (!incomplete.isEmpty()) {
      // The listing followed the real folder names; sorting the normalized text removes the order
      // that random ids gave.
      incomplete.sort();
      m_state[key + QStringLiteral("/{incomplete}")] = incomplete.join(QStringLiteral("; "));
    }
  }

  const StoreNames& m_names;
  StoreState& m_state;
};

QString excerpt(const QString& text) {
  QString line = text;
  line.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
  // 220 characters are kept whole; at 221 the last is cut and an ellipsis added.
  return line.size() > 220 ? line.left(220) + QStringLiteral("…") : line;
}

}  // namespace

// The order matters: project ids go before the general uuid pattern, which would otherwise turn an
// id of that form into {uuid} and lose which project it was. The first id becomes {p1}, the second
// {p2}.
QString StoreNames::normalize(QString text) const {
  static const QRegularExpression uuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
  static const QRegularExpression stamp(QStringLiteral("(\\.unreadable-|stale-session-)[0-9]+"));
  text.replace(work, QStringLiteral("<work>"));
  for (int i = 0; i < projectIds.size(); ++i) {
    text.replace(projectIds[i], QStringLiteral("{p%1}").arg(i + 1));
  }
  text.replace(uuid, QStringLiteral("{uuid}"));
  // Keeps the prefix and drops the number: stale-session-17 becomes stale-session-N.
  text.replace(stamp, QStringLiteral("\\1N"));
  return text;
}

StoreState captureStoreState(const StoreNames& names, const NextStartReport& report) {
  StoreState state;
  // The "@" keeps the outcomes of start steps apart from the paths of files in the same map.
  for (const auto& [step, outcome] : report) state[QLatin1Char('@') + names.normalize(step)] = names.normalize(outcome);
  Capture(names, state).folder(names.work, QString());
  return state;
}

std::vector<StateDifference> compareStates(const StoreState& found, const StoreState& expected,
                                           const QRegularExpression& optional) {
  // The union of both key sets, so that a key missing from either side is seen; being a set, it
  // also gives the differences in a fixed order.
  std::set<QString> keys;
  for (const auto& entry : found) keys.insert(entry.first);
  for (const auto& entry : expected) keys.insert(entry.first);
  std::vector<StateDifference> differences;
  for (const QString& key : keys) {
    const auto f = found.find(key);
    const auto e = expected.find(key);
    const bool hasFound = f != found.end();
    const bool hasExpected = e != expected.end();
    // An optional key may be absent from one side, but when both have it their texts must still
    // agree. The empty pattern is ruled out because it matches any key and would excuse every
    // missing entry.
    if ((!hasFound || !hasExpected) && optional.isValid() && !optional.pattern().isEmpty() &&
        optional.match(key).hasMatch()) {
      continue;
    }
    if (hasFound && hasExpected && f->second == e->second) continue;
    differences.push_back({key, hasFound ? f->second : kNone, hasExpected ? e->second : kNone});
  }
  return differences;
}

// Single-line texts are shown side by side, longer ones by the lines found on one side only. Found
// "a", "b" against expected "a", "c" gives "+ b; - c".
QString describeDifference(const StateDifference& difference) {
  const QStringList found = difference.found.split(QLatin1Char('\n'));
  const QStringList expected = difference.expected.split(QLatin1Char('\n'));
  if (found.size() <= 1 && expected.size() <= 1) {
    return difference.key + QStringLiteral(": found «") + excerpt(difference.found) + QStringLiteral("», expected «") +
           excerpt(difference.expected) + QStringLiteral("»");
  }
  const std::set<QString> foundLines(found.begin(), found.end());
  const std::set<QString> expectedLines(expected.begin(), expected.end());
  QStringList parts;
  int shown = 0;
  for (const QString& line : found) {
    // The counter moves only for lines the other side lacks, so the first three of those are shown
    // and later ones dropped.
    if (!expectedLines.contains(line) && shown++ < 3) parts.push_back(QStringLiteral("+ ") + excerpt(line));
  }
  shown = 0;
  for (const QString& line : expected) {
    if (!foundLines.contains(line) && shown++ < 3) parts.push_back(QStringLiteral("- ") + excerpt(line));
  }
  return difference.key + QStringLiteral(": lines differ: ") + parts.join(QStringLiteral("; "));
}

}  // namespace zelk::testing
