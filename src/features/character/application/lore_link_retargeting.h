#pragma once
// What a character rename asks of the story's inline lore links: rewrite the
// links that target one name so they target another, and tell whether a
// name is already some link's target. Sessions and screens use the lore
// feature's backlink service; tests put a recorder in its place.
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;

// Named, because the callers of this operation disagree on the order.
struct LoreLinkRetarget {
  ProjectDatabase& database;
  QString from;
  QString projectId;
  QString to;
};

struct LoreLinkTargetQuery {
  ProjectDatabase& database;
  QString projectId;
  QString name;
};

class LoreLinkRetargeting {
 public:
  virtual ~LoreLinkRetargeting() = default;
  // Rewrites the beats of the project's scenes whose links target `from`
  // so that they target `to`; nothing when both are equal after trimming.
  // The number of beats rewritten.
  virtual QCoro::Task<int> retargetOccurrences(LoreLinkRetarget request) = 0;
  // Whether any beat of the project already links to `name`.
  virtual QCoro::Task<bool> isLinkTarget(LoreLinkTargetQuery query) = 0;
};

// Over the lore feature's `LoreBacklinkService`: the project's scene beats.
std::shared_ptr<LoreLinkRetargeting> loreBacklinkRetargeting();

// What the character commands built by screens use; the sessions' replayed
// commands get the same through registerCharacterCommandTypes.
inline const Provider<std::shared_ptr<LoreLinkRetargeting>> loreLinkRetargetingProvider{
    "loreLinkRetargetingProvider", [](Ref) { return loreBacklinkRetargeting(); }};

}  // namespace zelk
