/*
 * Puts stashed packages back in the projects root. Recovery reads a project id from each stash's
 * own manifest, and that id gives both the target folder's name and the claim to look up. The
 * claim decides whether a folder already at the target may be moved away. Claims are swept last,
 * once the restored stashes no longer stand at the paths they name.
 */
#include "project_store/persistence/import_stash_recovery.h"

#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"
#include "project_store/persistence/import_claim.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_package.h"

#include <optional>

namespace zelk {

namespace {

// The id names the target folder and the claim file, so it must be one
// plain folder name: a stored manifest could otherwise send the stash
// anywhere.
bool isPlainName(const QString& id) {
  return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") && !id.contains(QLatin1Char('/')) &&
         !id.contains(QLatin1Char('\\'));
}

// None also covers a ZelkException raised while reading the manifest, so one damaged stash is
// skipped and the rest are still restored.
std::optional<QString> stashProjectId(const QString& stash) {
  const QString manifest = stash + QStringLiteral("/manifest/project.json");
  try {
    if (!fs::exists(manifest)) return std::nullopt;
    const QString id = ProjectManifest::fromJsonText(fs::readFile(manifest)).projectId();
    if (!isPlainName(id)) return std::nullopt;
    return id;
  } catch (const ZelkException&) {
    return std::nullopt;
  }
}

}  // namespace

int ImportStashRecovery::recoverInterruptedImportStashes(const QString& root, const Clock& clock) {
  if (!fs::isDirectory(root)) return 0;
  // Paths are gathered before any rename, so the moves below do not change a listing still being
  // walked.
  std::vector<QString> stashes;
  for (const DirectEntry& entry : listDirectEntries(root)) {
    if (entry.kind == DirectEntry::Kind::folder && entry.name.startsWith(QLatin1Char('.')) &&
        entry.name.contains(kStashMarker)) {
      stashes.push_back(entry.path);
    }
  }

  int restored = 0;
  for (const QString& stash : stashes) {
    const std::optional<QString> id = stashProjectId(stash);
    if (!id) continue;
    const QString target = root + QLatin1Char('/') + *id + ProjectPackage::kSuffix;
    const std::optional<ImportClaim> claim =
        ImportClaim::load(root + QLatin1Char('/') + ImportClaim::kFilePrefix + *id + ImportClaim::kFileSuffix);
    if (claim && ImportClaim::isActive(*id)) continue;
    if (fs::exists(target)) {
      // Without a claim nothing says the target is a half-finished import.
      if (!claim) continue;
      // The half-finished import is renamed, not deleted, which frees the name for the stash. Id
      // `abc` becomes `.import-scratch-abc-<microseconds>`, so repeated recoveries do not collide.
      fs::renamePath(target, root + QLatin1Char('/') + kScratchPrefix + *id + QLatin1Char('-') +
                                 QString::number(clock.now().microsecondsSinceEpoch()));
    }
    fs::renamePath(stash, target);
    // Released only after the rename: if that raises, the claim survives for the next run.
    if (claim) claim->release();
    ++restored;
  }
  sweepStaleClaims(root);
  return restored;
}

void ImportStashRecovery::sweepStaleClaims(const QString& root) {
  for (const DirectEntry& entry : listDirectEntries(root)) {
    if (entry.kind != DirectEntry::Kind::file || !entry.name.startsWith(ImportClaim::kFilePrefix) ||
        !entry.name.endsWith(ImportClaim::kFileSuffix)) {
      continue;
    }
    const std::optional<ImportClaim> claim = ImportClaim::load(entry.path);
    // A claim whose stash is still there stays, because a later recovery needs it to move the
    // target away.
    const bool stale = !claim || (!ImportClaim::isActive(claim->projectId()) && !claim->stashStillExists());
    if (!stale) continue;
    try {
      fs::removeFile(entry.path);
    } catch (const FileSystemException&) {
    }
  }
}

}  // namespace zelk
