/*
 * Turns the selection memory into versioned JSON and back, and queues its writes per file.
 * persistSelectionMemorySnapshot leaves the newest snapshot in a shared FileWrites record and
 * starts drainWrites if none is running; the drain hands one snapshot after another to a worker
 * and removes the record at the end. The map and its records are touched only on the UI thread, so
 * they need no lock.
 */
#include "project_store/selection/selection_memory_file.h"

#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "project_store/project_package/project_package.h"

#include <QDebug>
#include <QFileInfo>

#include <map>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

constexpr int kVersion = 1;

SelectionMemory decode(const Json& root) {
  SelectionMemory memory;
  if (!root.is_object()) return memory;
  const auto version = root.find("version");
  // The type is checked before the value; 1.0 passes too, as numbers compare by value.
  if (version == root.end() || !version->is_number() || *version != kVersion) return memory;
  const auto workspaces = root.find("workspaces");
  if (workspaces == root.end() || !workspaces->is_object()) return memory;
  for (const auto& [workspaceKey, kinds] : workspaces->items()) {
    if (!kinds.is_object()) continue;
    for (const auto& [name, entityId] : kinds.items()) {
      const std::optional<AssetType> type = assetTypeFromName(toQString(name));
      if (!type || !entityId.is_string()) continue;
      memory.set({toQString(workspaceKey), *type}, toQString(entityId.get<std::string>()));
    }
  }
  return memory;
}

Json encode(const SelectionMemory& snapshot) {
  Json workspaces = Json::object();
  for (const SelectionMemory::Entry& entry : snapshot.entries()) {
    // The first index creates a missing workspace as null, and the second turns that null into an
    // object.
    workspaces[toStd(entry.key.workspaceKey)][toStd(assetTypeName(entry.key.type))] = toStd(entry.entityId);
  }
  Json root = Json::object();
  root["version"] = kVersion;
  root["workspaces"] = std::move(workspaces);
  return root;
}

// Rethrows to recover the exception's type, so the pointer must not be null.
QString describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ZelkException& failure) {
    return failure.toString();
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

// The writes of one file, on the UI thread.
struct FileWrites {
  // The newest snapshot still waiting for its turn; a later request overwrites it.
  std::optional<SelectionMemory> due;
  // Set for as long as a drain runs, and completed when it ends.
  std::optional<Completer<void>> draining;
};

std::map<QString, std::shared_ptr<FileWrites>>& writesByFile() {
  static std::map<QString, std::shared_ptr<FileWrites>> writes;
  return writes;
}

QCoro::Task<void> drainWrites(QString file, std::shared_ptr<FileWrites> writes) {
  // If B and C are asked for while A is being written, C replaces B in due, and the loop writes A,
  // then C.
  while (writes->due) {
    auto write = [file, snapshot = std::move(*writes->due)] { persistSelectionMemorySnapshotSync(file, snapshot); };
    // A moved-from optional still counts as filled, so it must be emptied or the loop would not
    // end. This has to happen before the wait, during which a newer snapshot may arrive that a
    // later reset would lose.
    writes->due.reset();
    co_await async::runOnWorker(std::move(write));
  }
  // Nothing suspends between the loop's last check and the erase, so no request can slip in
  // unseen. The record is taken down before completing, so a waiter that asks for another write
  // starts a new drain.
  const Completer<void> done = *writes->draining;
  writes->draining.reset();
  writesByFile().erase(file);
  done.complete();
}

}  // namespace

QString selectionMemoryFileFor(const ProjectPackage& package) {
  return package.cacheDirectory() + QStringLiteral("/selection_memory.json");
}

SelectionMemory loadSelectionMemorySnapshotSync(const QString& file) {
  try {
    if (!fs::exists(file)) return {};
    return decode(parseJson(fs::readFile(file)));
  } catch (...) {
    return {};
  }
}

void persistSelectionMemorySnapshotSync(const QString& file, const SelectionMemory& snapshot) {
  try {
    // The file lies at <package>/cache/selection_memory.json.
    const QString root = QFileInfo(QFileInfo(file).absolutePath()).absolutePath();
    fs::createFoldersInside(root, QFileInfo(file).absolutePath());
    const QString temporary = file + QStringLiteral(".tmp");
    fs::writeTemporaryFileInside(root, temporary, QByteArray::fromStdString(toCompactJson(encode(snapshot))));
    // Renamed only after the temporary file is written, so a failed write leaves the previous file
    // in place.
    fs::renameInside(root, temporary, file);
  } catch (...) {
    qDebug().noquote() << QStringLiteral("selection memory snapshot persist failed: ") +
                              describe(std::current_exception()) +
                              QStringLiteral(" (in-session navigation memory is unaffected)");
  }
}

void persistSelectionMemorySnapshot(const QString& file, SelectionMemory snapshot) {
  std::shared_ptr<FileWrites>& writes = writesByFile()[file];
  if (!writes) writes = std::make_shared<FileWrites>();
  writes->due = std::move(snapshot);
  // The running drain will pick up the new snapshot; a second one would write to the same
  // temporary file at the same time.
  if (writes->draining) return;
  writes->draining.emplace();
  async::launch(drainWrites(file, writes));
}

QCoro::Task<void> selectionMemoryWritten(QString file) {
  const auto writes = writesByFile().find(file);
  if (writes == writesByFile().end() || !writes->second->draining) co_return;
  // Held locally because the drain erases the record before this coroutine resumes.
  const SharedFuture<void> drained = writes->second->draining->future();
  co_await drained;
}

}  // namespace zelk
