#include "features/project_resilience/data/file_tree_walk.h"

#include "core/platform/file_system.h"
#include "core/platform/paths.h"

#include <QFileInfo>
#include <QSet>

namespace zelk {

namespace {

struct Walker {
  const FileTreeWalk& options;
  const std::function<void(const QString&, const QString&)>& onFile;
  // Canonical folders from the root down to the one being listed.
  QSet<QString> chain;

  // Whether the link at `path` is to be followed.
  bool follows(const QString&, const QString& relative) const {
    const bool followed = options.links != LinkFollowing::never;
    if (!followed && options.onLinkLeftOut) options.onLinkLeftOut(relative);
    return followed;
  }

  void walk(const QString& folder, const QString& relativeFolder, const QString& canonical) {
    if (!canonical.isEmpty()) chain.insert(canonical);
    for (const DirectEntry& entry : listDirectEntries(folder)) {
      const QString relative = relativeFolder.isEmpty() ? entry.name : relativeFolder + QLatin1Char('/') + entry.name;
      DirectEntry::Kind kind = entry.kind;
      if (kind == DirectEntry::Kind::other) {
        const QFileInfo info(entry.path);
        if (!info.isSymLink() || !follows(entry.path, relative)) continue;
        if (info.isDir()) {
          kind = DirectEntry::Kind::folder;
        } else if (info.isFile()) {
          kind = DirectEntry::Kind::file;
        } else {
          continue;
        }
      }
      if (kind == DirectEntry::Kind::file) {
        onFile(relative, entry.path);
      } else if (kind == DirectEntry::Kind::folder) {
        // Only a followed link can lead back up the path; resolving every
        // folder's whole path costs its depth, which a deep tree pays per level.
        const QString canonicalFolder =
            options.links == LinkFollowing::never ? QString() : paths::canonicalize(entry.path);
        if (!canonicalFolder.isEmpty() && chain.contains(canonicalFolder)) continue;
        if (options.onFolder) options.onFolder(relative, entry.path);
        walk(entry.path, relative, canonicalFolder);
      }
    }
    chain.remove(canonical);
  }
};

}  // namespace

void walkFiles(const QString& root, const FileTreeWalk& options,
               const std::function<void(const QString&, const QString&)>& onFile) {
  if (!fs::isDirectory(root)) return;
  Walker walker{options, onFile, {}};
  if (QFileInfo(root).isSymLink() && !walker.follows(root, QString())) return;
  walker.walk(root, QString(),
              options.links == LinkFollowing::never ? QString() : paths::canonicalize(root));
}

}  // namespace zelk
