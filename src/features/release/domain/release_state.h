#pragma once
#include <QStringList>

#include <optional>

namespace zelk {

// What the release screens switch: whether a release is being published and
// whether the user follows and watches the public project. The list of
// releases stays empty until releases are stored.
struct ReleaseState {
  QStringList releases;
  bool isPublishing = false;
  bool isFollowing = false;
  bool isWatching = false;

  struct Changes {
    std::optional<bool> isPublishing = std::nullopt;
    std::optional<bool> isFollowing = std::nullopt;
    std::optional<bool> isWatching = std::nullopt;
  };
  ReleaseState copyWith(const Changes& changes) const {
    ReleaseState next = *this;
    if (changes.isPublishing) next.isPublishing = *changes.isPublishing;
    if (changes.isFollowing) next.isFollowing = *changes.isFollowing;
    if (changes.isWatching) next.isWatching = *changes.isWatching;
    return next;
  }

  bool operator==(const ReleaseState&) const = default;
};

}  // namespace zelk
