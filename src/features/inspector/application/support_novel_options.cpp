/*
 * Filters the project's asset list down to its stories and keeps their order.
 */
#include "features/inspector/application/support_novel_options.h"

#include "features/assets/application/project_assets_provider.h"
#include "features/inspector/application/inspector_providers.h"

namespace zelk {

QCoro::Task<std::vector<SupportNovelOption>> loadSupportNovelOptions(Ref ref) {
  std::vector<SupportNovelOption> options;
  // Without a session the asset list is never watched, and the session watch inside
  // inspectorSession is the only dependency left.
  if (!inspectorSession(ref)) co_return options;
  const std::vector<db::Asset> assets = co_await ref.watchFuture(projectAssetsProvider);
  for (const db::Asset& asset : assets) {
    if (asset.type() == QStringLiteral("story")) options.push_back({asset.id(), asset.name()});
  }
  co_return options;
}

}  // namespace zelk
