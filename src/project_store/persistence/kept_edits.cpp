#include "project_store/persistence/kept_edits.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/project_session.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelk {

namespace {

const QString kKeptRecordSuffix = QStringLiteral(".json");

std::optional<KeptEditsRecord> readKeptRecord(const QString& file) {
  try {
    const Json json = parseJson(fs::readFile(file));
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
      record.edits.emplace_back(toQString(target->get<std::string>()), toQString(text->get<std::string>()));
    }
    return record;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void writeKeptRecord(const QString& file, const KeptEditsRecord& record, const DateTime& now) {
  Json edits = Json::array();
  for (const auto& [target, text] : record.edits) {
    Json edit = Json::object();
    edit["target"] = toStd(target);
    edit["text"] = toStd(text);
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
  std::map<QString, QString> edits;
  if (const std::optional<KeptEditsRecord> earlier = readKeptRecord(file); earlier && earlier->projectId == projectId) {
    edits.insert(earlier->edits.begin(), earlier->edits.end());
  }
  for (const auto& [target, text] : texts) edits[target] = text;
  try {
    writeKeptRecord(file, {projectId, session.manifest().name(), {edits.begin(), edits.end()}}, now);
  } catch (const std::exception&) {
    // Nowhere left to write: the journal's copy is all there is.
  }
}

std::vector<KeptEditsRecord> KeptEdits::list(const QString& folder) {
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
}

void KeptEdits::takeBack(ProjectSession& session, const QString& folder, const DateTime& now) {
  if (folder.isEmpty()) return;
  const QString projectId = session.manifest().projectId();
  const QString file = recordFileOf(folder, projectId);
  if (!fs::exists(file)) return;
  const std::optional<KeptEditsRecord> record = readKeptRecord(file);
  // An unreadable record stays for people to read.
  if (!record || record->projectId != projectId) return;
  const ProjectPackage& package = session.package();
  const QString stagedAt = now.toUtc().toIso8601String();
  for (const auto& [target, text] : record->edits) {
    if (target.startsWith(kSceneDraftPrefix)) {
      try {
        DurableDraftJournal::stageNow(package.recoveryDirectory() + QStringLiteral("/draft-journal"), package.root(),
                                      target.mid(kSceneDraftPrefix.size()), text, stagedAt);
        continue;
      } catch (const std::exception&) {
        // Held instead: the story takes it back when the scene is shown.
      }
    }
    if (!session.holdUnkeptEdit({target, text, [] { return saveKeptEditInItsEditor(); }})) return;
  }
  fs::removeFileQuietly(file);
}

}  // namespace zelk
