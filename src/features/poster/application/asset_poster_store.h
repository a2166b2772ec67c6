#pragma once
// The posters of one open project: per owner, `poster.json` and the picked
// image files under `<assets>/asset_posters/<safe owner id>/`. This store is
// their only reader and writer.
#include "core/async/stop_flag.h"
#include "features/poster/domain/poster_document.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zelk {

class AsyncMutex;

class AssetPosterStore {
 public:
  using Micros = std::function<std::int64_t()>;

  AssetPosterStore(QString assetsDirectory, Micros now);

  // Every code unit outside A-Z, a-z, 0-9, ".", "_" and "-" becomes "_".
  static QString safeName(const QString& text);

  // Not created here. An id made only of dots has each dot as "_", so that
  // no owner lands in `asset_posters/` itself or above it; an empty id is
  // refused.
  QString posterDirectory(const QString& assetId) const;
  QString documentFile(const QString& assetId) const;

  // Not queued behind updates. A file that is not a JSON object, or whose
  // `fields` or `images` is not one, reads as the empty document; one that
  // cannot be read or is not UTF-8 fails. Entries that are not texts, and
  // image names that are not plain file names, are not read, and updates
  // write them back as they are.
  QCoro::Task<PosterDocument> read(QString assetId) const;

  // A text blank after trimming removes the key; any other is kept as given.
  QCoro::Task<void> setField(QString assetId, QString key, QString text);
  // The absolute path of the stored copy.
  QCoro::Task<QString> importImage(QString assetId, QString slotId, QString sourcePath);
  // Rewrites the document even when the slot was not set.
  QCoro::Task<void> clearImage(QString assetId, QString slotId);

  // Completes when every update called so far has finished, whether it
  // worked or not.
  QCoro::Task<void> settle();

  // Finishes what updates of this machine left unfinished in every poster
  // folder: the pictures an update copied or replaced and recorded beside
  // the document, which no document of the folder names (conflict copies
  // and documents set aside included), go. A picture nothing recorded, one
  // the user put there, is never deleted. Each update settles its own
  // folder's records the same way, first those left earlier and at its end
  // its own. Run beside the session from its open, on workers: the records
  // are listed first, then the folders with an update under way are left
  // out, so a picture an update copies meanwhile stays. What stands at a
  // document's temporary name and is no regular file (a pipe, a link),
  // which every edit refuses to write through, is removed, a folder set
  // aside. Ends when `stop` is raised.
  static QCoro::Task<void> settleUnfinishedUpdates(QString assetsDirectory, async::StopFlag stop);

  // The poster image extensions, lower-case with their dot.
  static bool isSupportedImageExtension(const QString& extension);

 private:
  struct Maps;
  using Mutation = std::function<QCoro::Task<std::optional<QString>>(Maps&)>;

  QCoro::Task<void> update(QString assetId, Mutation mutation);
  static QCoro::Task<void> runUpdate(QString root, QString directory, QString file, Mutation mutation);
  QString packageRoot() const;
  std::shared_ptr<AsyncMutex> chainOf(const QString& directory);

  QString m_assetsDirectory;
  Micros m_now;
  // One chain per poster folder, so two ids sharing a folder never
  // interleave their read-modify-write.
  std::map<QString, std::shared_ptr<AsyncMutex>> m_chains;
};

}  // namespace zelk
