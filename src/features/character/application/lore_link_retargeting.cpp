/*
 * Forwards a rename's link requests to the static functions of the lore backlink service, through
 * one shared adapter without state.
 */
#include "features/character/application/lore_link_retargeting.h"

#include "features/bible/data/lore_backlink_service.h"

namespace zelk {

namespace {

class BacklinkRetargeting final : public LoreLinkRetargeting {
 public:
  QCoro::Task<int> retargetOccurrences(LoreLinkRetarget request) override {
    // The service takes project, old name, new name, an order unlike that of the request's fields.
    // The pointer is to the caller's database, not into the request.
    return LoreBacklinkService::retargetOccurrences(&request.database, request.projectId, request.from, request.to);
  }
  QCoro::Task<bool> isLinkTarget(LoreLinkTargetQuery query) override {
    return LoreBacklinkService::isLinkTarget(&query.database, query.projectId, query.name);
  }
};

}  // namespace

std::shared_ptr<LoreLinkRetargeting> loreBacklinkRetargeting() {
  static const std::shared_ptr<LoreLinkRetargeting> instance = std::make_shared<BacklinkRetargeting>();
  return instance;
}

}  // namespace zelk
