#include "features/character/application/lore_link_retargeting.h"

namespace zelk {

namespace {

class InertLoreLinkRetargeting final : public LoreLinkRetargeting {
 public:
  QCoro::Task<int> retargetOccurrences(LoreLinkRetarget) override { co_return 0; }
  QCoro::Task<bool> isLinkTarget(LoreLinkTargetQuery) override { co_return false; }
};

}  // namespace

std::shared_ptr<LoreLinkRetargeting> inertLoreLinkRetargeting() {
  static const std::shared_ptr<LoreLinkRetargeting> instance = std::make_shared<InertLoreLinkRetargeting>();
  return instance;
}

}  // namespace zelk
