#include "project_store/persistence/kept_edits.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/project_session.h"

#include <QLoggingCategory>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelk {

namespace {

Q_LOGGING_CATEGORY(keptEditsLog, "zelk.kept-edits")

const QString kKeptRecordSuffix = QStringLiteral(".json");

// Any thread: only the file is touched.
std::optional<KeptEditsRecord> readKeptRecord(const QString& file) {
  try {
    QByteArray bytes;
    try {
      bytes = fs::readFile(file, KeptEdits::kMaxRecordBytes);
    } catch (const fs::UnusableFileException& error) {
      qCWarning(keptEditsLog).noquote() << "A kept-edits record was left unread:" << error.userMessage();
      return std::nullopt;
    }
    const Json json = parseJson(bytes);
    if (!json.is_object()) return std::nullopt;
    const auto id = json.find("projectId");
    const auto name = json.find("projectName");
    const auto edits = json.find("edits");
    if (id == json.end() || !id->is_string() || edits == json.end() || !edits->is_array()) return std::nullopt;
    KeptEditsRecord record;
    record.projectId = toQString(id->get<std::string>());
    if (name != json.end() && name->is_string()) record.projectName = toQString(name->get<std::string>());
    for (const Json& edit : *edits) {
      const auto target = edit.find("target");
      const auto text = edit.find("text");
      if (target == edit.end() || !target->is_string() || text == edit.end() || !text->is_string()) return std::nullopt;
      KeptEdit kept{toQString(target->get<std::string>()), toQString(text->get<std::string>()), std::nullopt};
      if (const auto base = edit.find("base"); base != edit.end() && base->is_string()) {
        kept.base = toQString(base->get<std::string>());
      }
      record.edits.push_back(std::move(kept));
    }
    return record;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void writeKeptRecord(const QString& file, const KeptEditsRecord& record, const DateTime& now) {
  Json edits = Json::array();
  for (const KeptEdit& kept : record.edits) {
    Json edit = Json::object();
    edit["target"] = toStd(kept.target);
    edit["text"] = toStd(kept.text);
    if (kept.base) edit["base"] = toStd(*kept.base);
    edits.push_back(std::move(edit));
  }
  Json json = Json::object();
  json["projectId"] = toStd(record.projectId);
  json["projectName"] = toStd(record.projectName);
  json["keptAt"] = toStd(now.toUtc().toIso8601String());
  json["edits"] = std::move(edits);
  const QString temporary = file + QStringLiteral(".tmp");
  fs::createDirectories(paths::dirName(file));
  fs::writeFileSynced(temporary, QByteArray::fromStdString(toCompactJson(json)));
  fs::renamePath(temporary, file);
  fs::syncDirectory(paths::dirName(file));
}

// Its editor saves it, once opened; until then a close asks about it.
QCoro::Task<void> saveKeptEditInItsEditor() {
  throw StateError(QStringLiteral("an edit kept when the app last ended waits in its editor"));
  co_return;
}

}  // namespace

QString KeptEdits::recordFileOf(const QString& folder, const QString& projectId) {
  return paths::join(folder, sha256Hex(projectId.toUtf8()).left(16) + kKeptRecordSuffix);
}

void KeptEdits::keep(const ProjectSession& session, const QString& folder, const DateTime& now) {
  const std::vector<std::pair<QString, QString>> texts = session.unsavedTexts();
  if (texts.empty()) return;
  const ProjectPackage& package = session.package();
  const QString stagedAt = now.toUtc().toIso8601String();
  for (const auto& [target, text] : texts) {
    if (!target.startsWith(kSceneDraftPrefix)) continue;
    try {
      DurableDraftJournal::stageNow(package.recoveryDirectory() + QStringLiteral("/draft-journal"), package.root(),
                                    target.mid(kSceneDraftPrefix.size()), text, stagedAt);
    } catch (const std::exception&) {
      // The record below still holds it.
    }
  }
  if (folder.isEmpty()) return;
  const QString projectId = session.manifest().projectId();
  const QString file = recordFileOf(folder, projectId);
  std::map<QString, KeptEdit> edits;
  if (const std::optional<KeptEditsRecord> earlier = readKeptRecord(file); earlier && earlier->projectId == projectId) {
    for (const KeptEdit& edit : earlier->edits) edits.insert_or_assign(edit.target, edit);
  }
  for (const auto& [target, text] : texts) {
    edits.insert_or_assign(target, KeptEdit{target, text, session.unsavedBase(target)});
  }
  KeptEditsRecord record{projectId, session.manifest().name(), {}};
  for (auto& [target, edit] : edits) record.edits.push_back(std::move(edit));
  try {
    writeKeptRecord(file, record, now);
  } catch (const std::exception&) {
    // Nowhere left to write: the journal's copy is all there is.
  }
}

// Closures are named throughout: g++ 12 destroys one built inside a
// co_await twice.
QCoro::Task<std::vector<KeptEditsRecord>> KeptEdits::list(QString folder) {
  auto read = [folder] {
    std::vector<KeptEditsRecord> records;
    if (folder.isEmpty() || !fs::isDirectory(folder)) return records;
    try {
      for (const DirectEntry& entry : listDirectEntries(folder)) {
        if (entry.kind != DirectEntry::Kind::file || !entry.name.endsWith(kKeptRecordSuffix)) continue;
        if (std::optional<KeptEditsRecord> record = readKeptRecord(entry.path)) records.push_back(std::move(*record));
      }
    } catch (const FileSystemException&) {
    }
    std::sort(records.begin(), records.end(),
              [](const KeptEditsRecord& a, const KeptEditsRecord& b) { return a.projectName < b.projectName; });
    return records;
  };
  co_return co_await async::runOnWorker(std::move(read));
}

QCoro::Task<std::vector<KeptEdit>> KeptEdits::takeBack(std::shared_ptr<ProjectSession> session, QString folder,
                                                       DateTime now) {
  std::vector<KeptEdit> waiting;
  // What a kill left in the edit journal joins the record, out of reach of
  // the journal's next writes, and waits as every kept edit does.
  DurableDraftJournal journal(ProjectSession::editJournalFolder(session->package()), session->package().root());
  std::vector<PendingDraftEntry> journaled;
  try {
    journaled = co_await journal.pendingEntries();
  } catch (const std::exception& error) {
    qCWarning(keptEditsLog).noquote() << "The edit journal was left unread:" << QString::fromUtf8(error.what());
  }
  std::erase_if(journaled, [](const PendingDraftEntry& entry) { return entry.corrupt; });
  std::vector<KeptEdit> fromJournal;
  for (const PendingDraftEntry& entry : journaled) fromJournal.push_back({entry.sceneId, entry.content, entry.base});
  // With nowhere to move them, they stay in the journal and are offered from there.
  if (folder.isEmpty()) co_return fromJournal;
  const QString projectId = session->manifest().projectId();
  const QString file = recordFileOf(folder, projectId);
  auto read = [file]() -> std::optional<KeptEditsRecord> {
    if (!fs::exists(file)) return std::nullopt;
    return readKeptRecord(file);
  };
  std::optional<KeptEditsRecord> record = co_await async::runOnWorker(std::move(read));
  if (!fromJournal.empty()) {
    // A record that cannot be read (or is another project's) is not
    // written over: the journal keeps its entries and they are offered
    // from there.
    if (record ? record->projectId != projectId : fs::exists(file)) co_return fromJournal;
    KeptEditsRecord joined = record ? *record : KeptEditsRecord{projectId, session->manifest().name(), {}};
    for (const KeptEdit& edit : fromJournal) {
      if (std::find(joined.edits.begin(), joined.edits.end(), edit) == joined.edits.end()) joined.edits.push_back(edit);
    }
    auto write = [file, joined, now] { writeKeptRecord(file, joined, now); };
    co_await async::runOnWorker(std::move(write));
    // The record holds them now; an entry that outlives this (a failed
    // removal) is found there again and not added twice.
    for (const PendingDraftEntry& entry : journaled) {
      try {
        co_await journal.acknowledge(entry.sceneId, entry.content);
      } catch (const std::exception&) {
      }
    }
    record = std::move(joined);
  }
  // An unreadable record stays for people to read.
  if (!record || record->projectId != projectId) co_return waiting;
  const ProjectPackage& package = session->package();
  const QString stagedAt = now.toUtc().toIso8601String();
  for (const KeptEdit& edit : record->edits) {
    if (!edit.target.startsWith(kSceneDraftPrefix)) {
      waiting.push_back(edit);
      continue;
    }
    try {
      DurableDraftJournal::stageNow(package.recoveryDirectory() + QStringLiteral("/draft-journal"), package.root(),
                                    edit.target.mid(kSceneDraftPrefix.size()), edit.text, stagedAt);
      continue;
    } catch (const std::exception&) {
      // Held instead: the story takes it back when the scene is shown.
    }
    if (!session->holdUnkeptEdit({edit.target, edit.text, [] { return saveKeptEditInItsEditor(); }})) co_return waiting;
  }
  if (waiting.size() == record->edits.size()) co_return waiting;
  const KeptEditsRecord left{record->projectId, record->projectName, waiting};
  auto write = [file, left, now] {
    if (left.edits.empty()) {
      fs::removeFileQuietly(file);
    } else {
      writeKeptRecord(file, left, now);
    }
  };
  co_await async::runOnWorker(std::move(write));
  co_return waiting;
}

QCoro::Task<void> KeptEdits::forget(QString folder, QString projectId, QString target, DateTime now) {
  if (folder.isEmpty()) co_return;
  const QString file = recordFileOf(folder, projectId);
  auto write = [file, projectId, target, now] {
    std::optional<KeptEditsRecord> record = readKeptRecord(file);
    if (!record || record->projectId != projectId) return;
    std::erase_if(record->edits, [&target](const KeptEdit& edit) { return edit.target == target; });
    if (record->edits.empty()) {
      fs::removeFile(file);
      fs::syncDirectory(paths::dirName(file));
    } else {
      writeKeptRecord(file, *record, now);
    }
  };
  co_await async::runOnWorker(std::move(write));
}

}  // namespace zelk
