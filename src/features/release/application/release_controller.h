#pragma once
// The release flags for the whole run: leaving the release screens keeps
// them.
#include "core/state/notifier.h"
#include "features/release/domain/release_state.h"

namespace zelk {

class ReleaseController final : public Notifier<ReleaseState> {
 public:
  ReleaseState build() override { return {}; }

  // Nothing sets it back.
  void startPublish() {
    ReleaseState::Changes changes;
    changes.isPublishing = true;
    setState(state().copyWith(changes));
  }
  void toggleFollowing() {
    ReleaseState::Changes changes;
    changes.isFollowing = !state().isFollowing;
    setState(state().copyWith(changes));
  }
  void toggleWatching() {
    ReleaseState::Changes changes;
    changes.isWatching = !state().isWatching;
    setState(state().copyWith(changes));
  }
};

inline const NotifierProvider<ReleaseController> releaseProvider{"releaseProvider"};

}  // namespace zelk
