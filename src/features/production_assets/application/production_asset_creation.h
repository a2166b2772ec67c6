#pragma once
// The one way a production asset comes into being: its folder tree inside
// the open package first, then its rows in one transaction. When any step
// fails the asset folder is removed and the error is raised again, so a
// failed create leaves neither a row nor a folder and a retry cannot make a
// second asset.
#include "core/async/stop_flag.h"
#include "project_store/project_package/project_package.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class DateTime;
class ProjectDatabase;

struct ProductionAssetKind {
  // The `assets.type` text.
  QString type;
  // The folder under `<package>/assets`.
  QString folder;
  // Created in this order; "a/b" is a nested folder.
  QStringList subFolders;
};

// The folder of a new asset: `assets/<kind folder>/<id>` under the package,
// in the platform's separators.
QString assetFolderFor(const ProjectPackage& package, const QString& kindFolder, const QString& assetId);

// A kill between making an asset's folders and the commit of its rows
// leaves a tree of empty folders under an id no row has, and maybe a kind
// folder that holds nothing: the open takes such trees of the given kinds
// away, beside the session. The trees are listed on a worker first and the
// rows read after, so an asset made meanwhile (folders and rows in one turn
// of the UI thread) keeps its folder; a tree goes folder by folder, only
// while each is empty, so a file that arrives meanwhile stays. A folder
// holding any file, or one whose row exists, stays; so does everything
// reached through a link. Ends without removing anything more when `stop`
// is raised.
QCoro::Task<void> removeUncommittedAssetFolders(ProjectDatabase& database, ProjectPackage package,
                                                QStringList kindFolders, async::StopFlag stop);

// `writeKindRows` inserts the kind row and its companion rows; it runs in
// the transaction right after the `assets` row. The name is stored as given.
QString createProductionAsset(ProjectDatabase& database, const ProjectPackage& package, const Clock& clock,
                              const ProductionAssetKind& kind, const QString& name, const QString& projectId,
                              const std::function<void(const QString& id)>& writeKindRows);

}  // namespace zelk
