#include "features/project_resilience/data/file_tree_walk.h"

#include "core/platform/file_system.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace zelk {

namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

// The folder `path` resolves to, links followed; none when it cannot be
// read (its listing then says why).
std::optional<FolderIdentity> identityOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return FolderIdentity{info.st_dev, info.st_ino};
}

// One folder being listed. The walk keeps one per level instead of a call,
// so its stack does not grow with the tree's depth.
struct Level {
  std::vector<DirectEntry> entries;
  std::size_t next = 0;
  QString relative;
  // Set only when links are followed: the folder on the chain from the
  // root, which a link leading back to it must not enter again.
  std::optional<FolderIdentity> identity;
};

struct Walker {
  const FileTreeWalk& options;
  const std::function<void(const QString&, const QString&)>& onFile;
  std::vector<Level> levels;
  // The folders from the root down to the one being listed, by identity:
  // comparing resolved paths would cost a folder's whole depth for each.
  std::set<FolderIdentity> chain;

  bool followsLinks() const { return options.links != LinkFollowing::never; }

  // Whether the link at `path` is to be followed.
  bool follows(const QString& relative) const {
    const bool followed = followsLinks();
    if (!followed && options.onLinkLeftOut) options.onLinkLeftOut(relative);
    return followed;
  }

  void enter(const QString& folder, QString relative, std::optional<FolderIdentity> identity) {
    std::vector<DirectEntry> entries = listDirectEntries(folder);
    if (identity) chain.insert(*identity);
    levels.push_back({std::move(entries), 0, std::move(relative), identity});
  }

  void walk(const QString& root) {
    enter(root, QString(), followsLinks() ? identityOf(root) : std::nullopt);
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.next == level.entries.size()) {
        if (level.identity) chain.erase(*level.identity);
        levels.pop_back();
        continue;
      }
      const DirectEntry& entry = level.entries[level.next++];
      const QString relative = level.relative.isEmpty() ? entry.name : level.relative + QLatin1Char('/') + entry.name;
      DirectEntry::Kind kind = entry.kind;
      if (kind == DirectEntry::Kind::other) {
        const QFileInfo info(entry.path);
        if (!info.isSymLink() || !follows(relative)) continue;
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
        const std::optional<FolderIdentity> identity = followsLinks() ? identityOf(entry.path) : std::nullopt;
        if (identity && chain.contains(*identity)) continue;
        if (options.onFolder) options.onFolder(relative, entry.path);
        // `level` and `entry` are not used past here: the push may move them.
        const QString path = entry.path;
        enter(path, relative, identity);
      }
    }
  }
};

}  // namespace

void walkFiles(const QString& root, const FileTreeWalk& options,
               const std::function<void(const QString&, const QString&)>& onFile) {
  if (!fs::isDirectory(root)) return;
  Walker walker{options, onFile, {}, {}};
  if (QFileInfo(root).isSymLink() && !walker.follows(QString())) return;
  walker.walk(root);
}

}  // namespace zelk
