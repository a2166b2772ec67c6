#include "features/references/application/reference_import_service.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/daos/reference_dao.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "features/references/data/flushed_hashing_copy.h"
#include "project_store/persistence/disk_flush.h"

#include <QFileInfo>

#include <exception>

namespace zelk {

namespace {

// The owner id and the reference id become parts of a path in the package,
// and both may be typed or come from an imported archive.
bool isPlainComponent(const QString& part) {
  if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral("..")) return false;
  if (part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')) || part.contains(QChar(u'\0'))) return false;
  const bool drivePrefix = part.size() >= 2 && part.at(1) == QLatin1Char(':') && part.at(0).isLetter();
  return !drivePrefix;
}

}  // namespace

ReferenceImportService::ReferenceImportService(ProjectDatabase& database, QString packageRoot, const Clock& clock)
    : m_database(database), m_packageRoot(std::move(packageRoot)), m_clock(clock) {}

QString ReferenceImportService::folderFor(const std::optional<QString>& ownerAssetId, ReferenceType type) {
  return QStringLiteral("assets/references/") + ownerAssetId.value_or(QStringLiteral("unowned")) + QLatin1Char('/') +
         toText(type);
}

// What an import needs while it waits, without optional texts: g++ 12 frees
// a std::optional<QString> of a coroutine frame twice across a worker's
// await.
struct ReferenceImportService::Run {
  ProjectDatabaseHandle database;
  QString packageRoot;
  const Clock* clock;
  std::function<void()> afterCopy;
  std::function<void(const ReferenceModel&)> alsoRecord;
  QString name;
  bool owned;
  QString owner;
  bool primary;
  QString projectId;
  QString referenceId;
  QString sourcePath;
  ReferenceType type;
  QString description;
  std::int64_t priority;
  ReferenceSource source;
};

QCoro::Task<ReferenceModel> ReferenceImportService::importFile(ReferenceImportRequest request) {
  return run(Run{m_database, m_packageRoot, &m_clock, m_afterCopy, m_alsoRecord, request.name, request.ownerAssetId.has_value(),
                 request.ownerAssetId.value_or(QString()), request.primary, request.projectId, request.referenceId,
                 request.sourcePath, request.type, request.description, request.priority, request.source});
}

QCoro::Task<ReferenceModel> ReferenceImportService::run(Run request) {
  if (request.owned && !isPlainComponent(request.owner)) {
    throw ArgumentError(QStringLiteral("Owner asset id is not a plain folder name: ") + request.owner);
  }
  if (!isPlainComponent(request.referenceId)) {
    throw ArgumentError(QStringLiteral("Reference id is not a plain file name: ") + request.referenceId);
  }
  if (!QFileInfo(request.sourcePath).isFile()) {
    throw StateError(QStringLiteral("Reference source file not found: ") + request.sourcePath);
  }

  const QString folderPath =
      folderFor(request.owned ? std::optional<QString>(request.owner) : std::nullopt, request.type);
  // Checked against the package as its links resolve, then written without
  // following any: a link swapped in meanwhile is refused, not written
  // through. The root is the one the paths resolve from.
  const QString root = paths::canonicalize(request.packageRoot);
  const QString folder = paths::resolveInside(root, folderPath);
  const QString fileName = request.referenceId + QLatin1Char('_') + paths::baseName(request.sourcePath);
  const QString relativePath = folderPath + QLatin1Char('/') + fileName;
  const QString target = paths::resolveInside(root, relativePath);
  const QString temporary =
      paths::join(folder, QLatin1Char('.') + fileName + QLatin1Char('.') + uuidV4().left(8) + QStringLiteral(".importing"));

  // The folders' new names are flushed as they are made, so on a worker.
  const QString source = request.sourcePath;
  auto copyAndHash = [source, root, folder, temporary] {
    fs::createFoldersInside(root, folder);
    return copyFileFlushedHashing(source, root, temporary);
  };
  QString digest;
  try {
    digest = co_await async::runOnWorker(copyAndHash);
  } catch (...) {
    fs::removeFileInsideQuietly(root, temporary);
    throw;
  }

  ReferenceDao& dao = request.database->referenceDao();
  const auto refuseKnownContent = [&] {
    if (const std::optional<db::Reference> existing = dao.byContentHash(request.projectId, digest, request.referenceId)) {
      throw StateError(QStringLiteral("Reference already exists: ") + existing->name() + QStringLiteral(" (") +
                       existing->id() + QLatin1Char(')'));
    }
  };
  const bool targetExisted = QFileInfo::exists(target);
  try {
    if (request.afterCopy) request.afterCopy();
    refuseKnownContent();
  } catch (...) {
    fs::removeFileInsideQuietly(root, temporary);
    throw;
  }

  // The file is put in place and its name flushed on a worker before the
  // row is written, so a row never names a file that is not in place; a
  // row refused then takes the file away again, so a refusal leaves no
  // file. A kill between the two leaves a file no row names, as a kill
  // between the rename and the commit always did.
  auto place = [root, folder, temporary, target, targetExisted] {
    try {
      fs::renameInside(root, temporary, target);
    } catch (...) {
      fs::removeFileInsideQuietly(root, temporary);
      throw;
    }
    try {
      flushFolder(folder);
    } catch (...) {
      if (!targetExisted) fs::removeFileInsideQuietly(root, target);
      throw;
    }
  };
  co_await async::runOnWorker(std::move(place));

  std::exception_ptr refused;
  try {
    const DateTime now = request.clock->nowUtc();
    ReferenceModel model{
        .id = request.referenceId,
        .projectId = request.projectId,
        .ownerAssetId = request.owned ? std::optional<QString>(request.owner) : std::nullopt,
        .type = request.type,
        .source = request.source,
        .name = request.name,
        .filePath = relativePath,
        .description = request.description,
        .priority = request.priority,
        .primary = request.primary,
        .enabled = true,
        .contentHash = digest,
        .createdAt = now,
        .updatedAt = now,
    };
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*request.database);
    request.database->transaction([&] {
      // Asked again: another import of the same picture may have written
      // its row while this one's file was put in place.
      refuseKnownContent();
      dao.insertReference(model);
      if (model.primary) dao.setPrimary(model.ownerAssetId, model.projectId, model.id, model.type, now);
      if (request.alsoRecord) request.alsoRecord(model);
    });
    co_return model;
  } catch (...) {
    refused = std::current_exception();
  }
  if (!targetExisted) {
    auto takeBack = [root, target] { fs::removeFileInsideQuietly(root, target); };
    co_await async::runOnWorker(std::move(takeBack));
  }
  std::rethrow_exception(refused);
}

}  // namespace zelk
