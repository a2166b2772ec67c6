#include "features/poster/application/asset_poster_store.h"

#include "core/async/async_mutex.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/images/image_files.h"
#include "core/json/json.h"
#include "core/platform/atomic_file.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QSysInfo>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <set>
#include <vector>

namespace zelk {

struct AssetPosterStore::Maps {
  OrderedTextMap fields;
  OrderedTextMap images;  // slot id -> file name inside the poster folder
  // Awaited with a picture's name before the update copies it there.
  std::function<QCoro::Task<void>(const QString& name)> willCopy;
};

namespace {

const QString kFolder = QStringLiteral("asset_posters");
const QString kDocument = QStringLiteral("poster.json");

// A name that can only mean a file directly inside the poster folder.
bool isPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
  return !QFileInfo(name).isAbsolute();
}

// An entry the app does not read: one of another type (another version's
// format, an edit from outside), or an image name that is not a plain file
// name. Updates write it back as it is.
bool isKeptEntry(const Json& value, bool image) {
  return !value.is_string() || (image && !isPlainFileName(toQString(value.get<std::string>())));
}

// One member of a document: the texts the app reads, and the member as read
// when it also holds entries kept as they are.
struct MemberContent {
  OrderedTextMap texts;
  std::optional<Json> withKept;
};

struct DocumentContent {
  MemberContent fields;
  MemberContent images;  // slot id -> plain file name
  // Top-level members of another version, written back as they were.
  std::vector<std::pair<std::string, Json>> otherMembers;
};

void addNamesIn(const Json& value, std::set<QString>& names) {
  const auto add = [&names](const std::string& text) {
    const QString name = toQString(text);
    names.insert(name);
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) names.insert(name.mid(slash + 1));
  };
  if (value.is_string()) {
    add(value.get<std::string>());
  } else if (value.is_structured()) {
    for (const auto& [key, item] : value.items()) {
      if (value.is_object()) add(key);
      addNamesIn(item, names);
    }
  }
}

// The strings of a document that does not parse (cut short, or damaged
// elsewhere), each read as the JSON value it writes: a name may be written
// with escapes ("pic\u002epng") that a search of the text would miss. A
// string the damage cut off is left to that search.
void addStringsIn(const QByteArray& text, std::set<QString>& names) {
  for (qsizetype at = text.indexOf('"'); at >= 0;) {
    qsizetype end = at + 1;
    while (end < text.size() && text.at(end) != '"') end += text.at(end) == '\\' ? 2 : 1;
    if (end >= text.size()) return;
    try {
      addNamesIn(parseJson(text.mid(at, end - at + 1)), names);
    } catch (const std::exception&) {
      // Not a string as JSON writes one.
    }
    at = text.indexOf('"', end + 1);
  }
}

// None when `fields` or `images` is there but not an object: the document
// is then taken for a damaged one.
std::optional<DocumentContent> contentOf(const Json& document) {
  DocumentContent content;
  for (const auto& [key, value] : document.items()) {
    if (key == "version" || key == "fields" || key == "images") continue;
    content.otherMembers.emplace_back(key, value);
  }
  for (const bool image : {false, true}) {
    const auto found = document.find(image ? "images" : "fields");
    if (found == document.end()) continue;
    if (!found->is_object()) return std::nullopt;
    MemberContent& member = image ? content.images : content.fields;
    // A parsed object holds each key once.
    for (const auto& [key, value] : found->items()) {
      if (isKeptEntry(value, image)) {
        if (!member.withKept) member.withKept = *found;
      } else {
        member.texts.append(toQString(key), toQString(value.get<std::string>()));
      }
    }
  }
  return content;
}

// The map's keys are distinct, so they are appended without the object's
// own look-up, which searches every key before it. Where the member held
// entries kept as they are, every key keeps its place: a text read takes
// its key's place, a kept entry stays where it stood unless an edit gave
// its key a text, and keys new to the document go last.
Json objectOf(const OrderedTextMap& map, const MemberContent& read, bool image) {
  Json object = Json::object();
  Json::object_t& entries = object.get_ref<Json::object_t&>();
  if (!read.withKept) {
    entries.reserve(map.entries().size());
    for (const auto& [key, text] : map.entries()) entries.emplace_back(toStd(key), toStd(text));
    return object;
  }
  entries.reserve(map.entries().size() + read.withKept->size());
  QHash<QString, const QString*> texts;
  for (const auto& [key, text] : map.entries()) texts.insert(key, &text);
  for (const auto& [key, value] : read.withKept->items()) {
    const auto text = texts.find(toQString(key));
    if (text != texts.end()) {
      entries.emplace_back(key, toStd(**text));
      texts.erase(text);
    } else if (isKeptEntry(value, image)) {
      entries.emplace_back(key, value);
    }
  }
  for (const auto& [key, text] : map.entries()) {
    if (texts.contains(key)) entries.emplace_back(toStd(key), toStd(text));
  }
  return object;
}

// None when the file is not a JSON object; throws when it cannot be read or
// is not UTF-8.
std::optional<Json> readDocument(const QString& file) {
  const QByteArray bytes = fs::readFile(file, fs::kStateFileMaxBytes);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(bytes);
  if (decoder.hasError()) {
    throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("read"), file,
                              QStringLiteral("The file is not valid UTF-8."));
  }
  try {
    Json document = parseJson(bytes);
    if (!document.is_object()) return std::nullopt;
    return document;
  } catch (const FormatException&) {
    return std::nullopt;
  }
}

QCoro::Task<std::optional<QString>> done(std::optional<QString> obsolete) { co_return obsolete; }

bool isPicture(const QString& name) {
  return AssetPosterStore::isSupportedImageExtension(paths::extension(name).toLower());
}

const QString kTemporary = kDocument + QStringLiteral(".tmp");

// What an update may leave behind is written down before it can be left: a
// record beside the document names the picture the update copies, before
// the copy, and the picture the document stops naming, before the write.
// Once the document is written, or at the poster's next update or the
// project's next open when it was not, each picture a record names that no
// document of the folder names goes, and then the record. So a picture the
// app did not copy or replace is never deleted, and neither is one that
// any document names in any form: a sync client's conflict copy, one set
// aside as damaged, another version's member.
const QString kRecordPrefix = QStringLiteral("poster.pictures-");

// A record names the machine that wrote it: one synced here from another
// machine may belong to an update still under way there, whose document
// has not arrived yet.
const QString& thisMachine() {
  static const QString machine = [] {
    QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty()) id = QSysInfo::machineHostName().toUtf8();
    return QStringLiteral("machine ") + AssetPosterStore::safeName(QString::fromUtf8(id));
  }();
  return machine;
}

// A file that may be a version of the document: a conflict copy ("poster
// (conflicted copy).json", "poster.sync-conflict-….json"), one set aside
// ("poster.json.unreadable-…"), a backup. Not the app's own temporary file.
bool mayBeDocument(const QString& name) {
  return name.contains(QStringLiteral(".json"), Qt::CaseInsensitive) && name != kTemporary && !isPicture(name);
}

// What the documents of one folder name.
class FolderDocuments {
 public:
  explicit FolderDocuments(const std::vector<DirectEntry>& entries) {
    for (const DirectEntry& entry : entries) {
      if (!mayBeDocument(entry.name) || entry.kind == DirectEntry::Kind::folder) continue;
      // A link or a pipe by a document's name: what it names is not known.
      if (entry.kind != DirectEntry::Kind::file) {
        m_known = false;
        continue;
      }
      try {
        m_texts.push_back(fs::readFile(entry.path, fs::kStateFileMaxBytes));
      } catch (const std::exception&) {
        m_known = false;
        continue;
      }
      try {
        addNamesIn(parseJson(m_texts.back()), m_names);
      } catch (const std::exception&) {
        // A damaged document is searched as text, and its strings read.
        addStringsIn(m_texts.back(), m_names);
      }
    }
  }

  // Whether any may name the file, in any form: the app's pictures have
  // names of safe characters only, which a document holds as they are.
  bool name(const QString& file) const {
    if (!m_known || m_names.contains(file)) return true;
    const QByteArray bytes = file.toUtf8();
    return std::any_of(m_texts.begin(), m_texts.end(), [&bytes](const QByteArray& text) { return text.contains(bytes); });
  }

 private:
  bool m_known = true;
  std::vector<QByteArray> m_texts;
  std::set<QString> m_names;
};

// Removes the pictures the record names that no document names, then the
// record, when it is this machine's. A record that cannot be read stays.
void settleRecord(const QString& root, const QString& directory, const QString& record,
                  const FolderDocuments& documents) {
  const QString file = directory + QLatin1Char('/') + record;
  QByteArray text;
  try {
    text = fs::readFile(file, fs::kStateFileMaxBytes);
  } catch (const FileSystemException& error) {
    if (error.kind() == FileSystemErrorKind::NotFound) return;
    throw;
  }
  const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // An empty record (its write cut short) names nothing to keep or take.
  if (lines.isEmpty()) {
    fs::removeFileInside(root, file);
    return;
  }
  if (lines.first() != thisMachine()) return;
  std::set<QString> unnamed;
  for (const QString& name : lines.mid(1)) {
    if (isPlainFileName(name) && isPicture(name) && !documents.name(name)) unnamed.insert(name);
  }
  if (!unnamed.empty()) fs::removeRegularFilesInside(root, directory, unnamed);
  fs::removeFileInside(root, file);
}

bool isRecord(const DirectEntry& entry) {
  return entry.kind == DirectEntry::Kind::file && entry.name.startsWith(kRecordPrefix);
}

bool holdsRecord(const QString& root, const QString& directory) {
  if (!fs::isFolderInside(root, directory)) return false;
  const std::vector<DirectEntry> entries = listDirectEntries(directory);
  return std::any_of(entries.begin(), entries.end(), isRecord);
}

// Every record of the folder; none where the folder is missing or no real
// folder inside the package.
void settleRecordsIn(const QString& root, const QString& directory) {
  if (!fs::isFolderInside(root, directory)) return;
  const std::vector<DirectEntry> entries = listDirectEntries(directory);
  if (std::none_of(entries.begin(), entries.end(), isRecord)) return;
  const FolderDocuments documents(entries);
  for (const DirectEntry& entry : entries) {
    if (isRecord(entry)) settleRecord(root, directory, entry.name, documents);
  }
}

// Writes an update's record, naming it first when `file` is empty; answers
// its path.
QString writeRecord(const QString& root, const QString& directory, QString file, const QStringList& names) {
  if (file.isEmpty()) {
    // A name of its own, so the open's sweep, which settles only the
    // records it listed, never takes this one for an earlier one.
    std::int64_t stamp = QDateTime::currentMSecsSinceEpoch();
    do {
      file = directory + QLatin1Char('/') + kRecordPrefix + QString::number(stamp++);
    } while (fs::exists(file) || QFileInfo(file).isSymLink());
  }
  const QByteArray text = (QStringList{thisMachine()} + names).join(QLatin1Char('\n')).toUtf8();
  // A record already written is replaced whole: between an unlink and a new
  // file a kill would leave a picture nothing names.
  if (fs::exists(file)) {
    fs::replaceFileAtomicallyInside(root, file, text);
  } else {
    fs::writeFileInside(root, file, text);
  }
  return file;
}

// The record of one update, written when it first names a picture. Its
// file work runs on workers.
class UpdateRecord {
 public:
  UpdateRecord(QString root, QString directory) : m_root(std::move(root)), m_directory(std::move(directory)) {}

  QCoro::Task<void> add(QString name) {
    m_names << name;
    auto write = [root = m_root, directory = m_directory, file = m_file, names = m_names] {
      // A poster's first picture makes its folder, whose name is flushed.
      fs::createFoldersInside(root, directory);
      return writeRecord(root, directory, file, names);
    };
    m_file = co_await async::runOnWorker(std::move(write));
  }

  // Once the document is in place.
  QCoro::Task<void> settle() {
    if (m_file.isEmpty()) co_return;
    auto settle = [root = m_root, directory = m_directory, name = QFileInfo(m_file).fileName()] {
      settleRecord(root, directory, name, FolderDocuments(listDirectEntries(directory)));
    };
    co_await async::runOnWorker(std::move(settle));
  }

 private:
  QString m_root;
  QString m_directory;
  QString m_file;
  QStringList m_names;
};

// What a crash or another program left at the document's temporary name
// and an edit refuses to write through: a pipe, socket, device or link is
// removed (a link itself, never what it leads to), a folder set aside. A
// regular file is the next write's to replace.
void clearTemporaryName(const QString& root, const QString& directory) {
  const QString temporary = directory + QLatin1Char('/') + kTemporary;
  if (!fs::exists(temporary) || fs::isRegularFile(temporary)) return;
  if (fs::isRealDirectory(temporary)) {
    fs::setAsideInside(root, temporary);
  } else {
    fs::removeFileInside(root, temporary);
  }
}

// The folders (by name) with an update queued or running.
std::multiset<QString>& foldersUnderUpdate() {
  static std::multiset<QString> folders;
  return folders;
}

// What the open's sweep found in one folder.
struct ListedFolder {
  QString folder;
  std::set<QString> records;
  // Something other than a regular file at the document's temporary name.
  bool strayTemporary = false;
};

std::vector<ListedFolder> listFolders(const QString& root, const QString& posters, const async::StopFlag& stop) {
  std::vector<ListedFolder> listed;
  if (!fs::isFolderInside(root, posters)) return listed;
  for (const DirectEntry& folder : listDirectEntries(posters)) {
    if (stop.raised()) break;
    if (folder.kind != DirectEntry::Kind::folder) continue;
    ListedFolder found{folder.name, {}};
    for (const DirectEntry& item : listDirectEntries(folder.path)) {
      if (item.name == kTemporary && item.kind != DirectEntry::Kind::file) found.strayTemporary = true;
      if (isRecord(item)) found.records.insert(item.name);
    }
    if (found.strayTemporary || !found.records.empty()) listed.push_back(std::move(found));
  }
  return listed;
}

void settleListed(const QString& root, const QString& posters, const std::vector<ListedFolder>& listed,
                  const async::StopFlag& stop) {
  for (const ListedFolder& folder : listed) {
    if (stop.raised()) return;
    const QString directory = posters + QLatin1Char('/') + folder.folder;
    try {
      if (folder.strayTemporary) clearTemporaryName(root, directory);
      if (folder.records.empty() || !fs::isFolderInside(root, directory)) continue;
      const FolderDocuments documents(listDirectEntries(directory));
      for (const QString& record : folder.records) settleRecord(root, directory, record, documents);
    } catch (const std::exception&) {
      // Tried again at the poster's next update or the next open.
    }
  }
}

QCoro::Task<void> holdingFolder(QString folder, QCoro::Task<void> update) {
  struct Held {
    QString folder;
    ~Held() { foldersUnderUpdate().erase(foldersUnderUpdate().find(folder)); }
  } held{folder};
  co_await std::move(update);
}

}  // namespace

AssetPosterStore::AssetPosterStore(QString assetsDirectory, Micros now)
    : m_assetsDirectory(std::move(assetsDirectory)), m_now(std::move(now)) {}

QString AssetPosterStore::packageRoot() const { return paths::dirName(m_assetsDirectory); }

QCoro::Task<void> AssetPosterStore::settleUnfinishedUpdates(QString assetsDirectory, async::StopFlag stop) {
  const QString root = paths::dirName(assetsDirectory);
  const QString posters = assetsDirectory + QLatin1Char('/') + kFolder;
  auto list = [root, posters, stop] { return listFolders(root, posters, stop); };
  std::vector<ListedFolder> listed = co_await async::runOnWorker(std::move(list));
  if (stop.raised()) co_return;
  std::erase_if(listed, [](const ListedFolder& folder) { return foldersUnderUpdate().contains(folder.folder); });
  if (listed.empty()) co_return;
  auto settle = [root, posters, stop, listed = std::move(listed)] { settleListed(root, posters, listed, stop); };
  co_await async::runOnWorker(std::move(settle));
}

QString AssetPosterStore::safeName(const QString& text) {
  QString safe = text;
  for (QChar& c : safe) {
    const char16_t u = c.unicode();
    const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' ||
                      u == '_' || u == '-';
    if (!kept) c = QLatin1Char('_');
  }
  return safe;
}

QString AssetPosterStore::posterDirectory(const QString& assetId) const {
  if (assetId.isEmpty()) throw ArgumentError(QStringLiteral("Invalid argument (assetId): must not be empty"));
  QString safe = safeName(assetId);
  if (safe.count(QLatin1Char('.')) == safe.size()) safe.fill(QLatin1Char('_'));
  return m_assetsDirectory + QLatin1Char('/') + kFolder + QLatin1Char('/') + safe;
}

QString AssetPosterStore::documentFile(const QString& assetId) const {
  return posterDirectory(assetId) + QLatin1Char('/') + kDocument;
}

bool AssetPosterStore::isSupportedImageExtension(const QString& extension) {
  return isImportableImageExtension(extension);
}

QCoro::Task<PosterDocument> AssetPosterStore::read(QString assetId) const {
  const QString directory = posterDirectory(assetId);
  const QString file = directory + QLatin1Char('/') + kDocument;
  if (!fs::exists(file)) co_return PosterDocument::empty();
  const std::optional<Json> document = readDocument(file);
  std::optional<DocumentContent> content = document ? contentOf(*document) : std::nullopt;
  if (!content) co_return PosterDocument::empty();
  PosterDocument result;
  result.fields = std::move(content->fields.texts);
  for (const auto& [slot, name] : content->images.texts.entries()) {
    result.images.append(slot, directory + QLatin1Char('/') + name);
  }
  co_return result;
}

std::shared_ptr<AsyncMutex> AssetPosterStore::chainOf(const QString& directory) {
  QString key = paths::normalize(QFileInfo(directory).absoluteFilePath());
#ifdef Q_OS_WIN
  key = key.toLower();
#endif
  std::shared_ptr<AsyncMutex>& chain = m_chains[key];
  if (!chain) chain = std::make_shared<AsyncMutex>();
  return chain;
}

QCoro::Task<void> AssetPosterStore::update(QString assetId, Mutation mutation) {
  const QString directory = posterDirectory(assetId);
  const QString file = directory + QLatin1Char('/') + kDocument;
  // The turn is taken at the call, so updates keep call order; the mutex
  // lets the next turn run whether this one fails or not.
  QCoro::Task<void> turn = chainOf(directory)->run([root = packageRoot(), directory, file, mutation = std::move(mutation)] {
    return runUpdate(root, directory, file, mutation);
  });
  // Until it ends, the open's sweep leaves the folder to it.
  const QString folder = QFileInfo(directory).fileName();
  foldersUnderUpdate().insert(folder);
  return holdingFolder(folder, std::move(turn));
}

namespace {

QCoro::Task<void> nothing() { co_return; }

}  // namespace

QCoro::Task<void> AssetPosterStore::settle() {
  std::vector<std::shared_ptr<AsyncMutex>> chains;
  for (const auto& [directory, chain] : m_chains) chains.push_back(chain);
  // A turn taken now runs after every update queued before it.
  for (const std::shared_ptr<AsyncMutex>& chain : chains) co_await chain->run([] { return nothing(); });
}

namespace {

std::set<QString> namesOf(const OrderedTextMap& images) {
  std::set<QString> names;
  for (const auto& entry : images.entries()) names.insert(entry.second);
  return names;
}

// The document replaced through its temporary name. What stands there and
// is no file is cleared by the next open's sweep; the refusal says so.
void writeDocument(const QString& root, const QString& file, const QByteArray& bytes) {
  const QString temporary = paths::absolute(file + QStringLiteral(".tmp"));
  const QString cleared = QStringLiteral("; the project's next open clears it away");
  try {
    fs::replaceFileAtomicallyInside(root, file, bytes);
  } catch (const fs::UnusableFileException& error) {
    if (error.path() != temporary) throw;
    throw fs::UnusableFileException(error.operation() + cleared, error.path());
  } catch (const FileSystemException& error) {
    if (error.path() != temporary || error.kind() != FileSystemErrorKind::AccessDenied) throw;
    throw FileSystemException(error.kind(), error.operation() + cleared, error.path(), error.osMessage());
  }
}

}  // namespace

QCoro::Task<void> AssetPosterStore::runUpdate(QString root, QString directory, QString file, Mutation mutation) {
  // What earlier updates of this poster left unfinished. A listing of one
  // small folder, as the edit's own write; where there are records, they
  // are read on a worker.
  try {
    if (holdsRecord(root, directory)) {
      auto settle = [root, directory] { settleRecordsIn(root, directory); };
      co_await async::runOnWorker(std::move(settle));
    }
  } catch (const std::exception&) {
    // Tried again at the next update or open; this edit goes on.
  }
  Maps maps;
  DocumentContent kept;
  bool damaged = false;
  if (fs::exists(file)) {
    const std::optional<Json> document = readDocument(file);
    std::optional<DocumentContent> content = document ? contentOf(*document) : std::nullopt;
    if (content) {
      kept = std::move(*content);
      maps.fields = std::move(kept.fields.texts);
      maps.images = std::move(kept.images.texts);
    } else {
      damaged = true;
    }
  }
  UpdateRecord record(root, directory);
  maps.willCopy = [&record](const QString& name) { return record.add(name); };
  const std::optional<QString> replaced = co_await mutation(maps);
  if (replaced && isPlainFileName(*replaced) && isPicture(*replaced) && !namesOf(maps.images).contains(*replaced)) {
    co_await record.add(*replaced);
  }

  Json document = Json::object();
  document["version"] = 1;
  document["fields"] = objectOf(maps.fields, kept.fields, false);
  document["images"] = objectOf(maps.images, kept.images, true);
  for (auto& [key, value] : kept.otherMembers) document[key] = std::move(value);
  // The replacement flushes the document and its folder: on a worker, in
  // this poster's turn.
  auto write = [root, directory, file, damaged, bytes = QByteArray::fromStdString(toPrettyJson(document))] {
    // A link in the folder's place would take the document, and the removal
    // of the replaced picture, into another folder of the user's.
    fs::createFoldersInside(root, directory);
    // Kept for the user rather than overwritten.
    if (damaged) fs::setAsideInside(root, file);
    writeDocument(root, file, bytes);
  };
  co_await async::runOnWorker(std::move(write));
  // A copy the new document names stays, and so does the replaced picture
  // while any other document still names it.
  co_await record.settle();
}

QCoro::Task<void> AssetPosterStore::setField(QString assetId, QString key, QString text) {
  return update(std::move(assetId), [key, text](Maps& maps) {
    if (text.trimmed().isEmpty()) {
      maps.fields.remove(key);
    } else {
      maps.fields.set(key, text);
    }
    return done(std::nullopt);
  });
}

namespace {

// One import's inputs, shared rather than passed as separate coroutine
// parameters.
struct ImportJob {
  QString root;
  QString directory;
  QString slotId;
  QString source;
  QString extension;
  std::int64_t micros = 0;
  QString copied;
};

QCoro::Task<std::optional<QString>> copyImage(OrderedTextMap& images,
                                              std::function<QCoro::Task<void>(const QString&)> willCopy,
                                              std::shared_ptr<ImportJob> job) {
  if (!fs::exists(job->source)) throw StateError(QStringLiteral("Source image does not exist: ") + job->source);
  const QString name =
      unusedPictureName(job->directory, AssetPosterStore::safeName(job->slotId), job->micros, job->extension);
  const QString target = job->directory + QLatin1Char('/') + name;
  co_await willCopy(name);
  co_await copyPictureInside(job->root, job->directory, job->source, target);
  job->copied = target;
  std::optional<QString> previous = images.value(job->slotId);
  images.set(job->slotId, name);
  co_return previous;
}

QCoro::Task<QString> awaitCopy(QCoro::Task<void> update, std::shared_ptr<ImportJob> job) {
  co_await std::move(update);
  co_return job->copied;
}

QCoro::Task<QString> failed(std::exception_ptr error) {
  std::rethrow_exception(error);
  co_return QString();
}

}  // namespace

QCoro::Task<QString> AssetPosterStore::importImage(QString assetId, QString slotId, QString sourcePath) {
  const QString suffix = QFileInfo(sourcePath).suffix();
  const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
  if (!isSupportedImageExtension(extension)) {
    return failed(std::make_exception_ptr(
        ArgumentError(QStringLiteral("Unsupported image extension: ") + extension)));
  }
  auto job = std::make_shared<ImportJob>();
  job->root = packageRoot();
  job->directory = posterDirectory(assetId);
  job->slotId = std::move(slotId);
  job->source = std::move(sourcePath);
  job->extension = extension;
  Micros now = m_now;
  QCoro::Task<void> queued = update(std::move(assetId), [job, now](Maps& maps) {
    job->micros = now();
    return copyImage(maps.images, maps.willCopy, job);
  });
  return awaitCopy(std::move(queued), std::move(job));
}

QCoro::Task<void> AssetPosterStore::clearImage(QString assetId, QString slotId) {
  return update(std::move(assetId), [slotId](Maps& maps) { return done(maps.images.remove(slotId)); });
}

}  // namespace zelk
