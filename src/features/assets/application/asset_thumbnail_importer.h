#pragma once
// Copies a picked picture into the open package's `assets/asset_thumbnails`
// and points the asset's row at it. Built per use from the open session.
#include "core/async/stop_flag.h"
#include "project_store/project_package/project_package.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace zelk {

class ProjectDatabase;
class ProjectPackage;
class ProjectSession;

class AssetThumbnailImporter {
 public:
  using Micros = std::function<std::int64_t()>;

  AssetThumbnailImporter(std::shared_ptr<ProjectSession> session, Micros now);

  QString thumbnailDirectory() const;

  // The absolute path of the copy, which the row now names. Fails with a
  // state error for an unknown asset or a missing source, with an argument
  // error for an extension other than png, jpg, jpeg, webp or gif.
  QCoro::Task<QString> importFromFile(QString assetId, QString sourcePath);

  // A copy placed before its row was written, or a replaced picture left by
  // a kill before its delete, is named by no row: the open of the project
  // takes such files away, beside the session. The folder is listed on a
  // worker first, then the rows are read in slices, and only what was
  // listed, is named by no row and was not being copied when the read
  // began goes; so a picture imported meanwhile stays. A row names the file
  // of its path's last name, wherever the path leads. Only regular files
  // directly in this package's thumbnail folder are looked at; a row that
  // cannot be read stops the sweep before anything goes, and so does
  // `stop`.
  static QCoro::Task<void> removeUnnamedThumbnails(ProjectPackage package, ProjectDatabase& database,
                                                   async::StopFlag stop);

 private:
  std::shared_ptr<ProjectSession> m_session;
  Micros m_now;
};

}  // namespace zelk
