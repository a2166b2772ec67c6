#pragma once
#include <QString>

#include <vector>

namespace zelk::xr {

// A point in the room tied to a knowledge entity.
struct SpatialAnchor {
  QString id;
  double offset = 0.0;
  QString entityId;
};

// Anchors by id; adding an id again replaces the anchor in place.
class SpatialScene {
 public:
  void addAnchor(SpatialAnchor anchor) {
    for (SpatialAnchor& existing : m_anchors) {
      if (existing.id == anchor.id) {
        existing = std::move(anchor);
        return;
      }
    }
    m_anchors.push_back(std::move(anchor));
  }
  const std::vector<SpatialAnchor>& anchors() const { return m_anchors; }

 private:
  std::vector<SpatialAnchor> m_anchors;
};

enum class XrSessionState { idle, starting, running, paused, ended };

// The value's name ("idle").
QString stateName(XrSessionState state);

struct XrSession {
  XrSessionState state = XrSessionState::idle;
};

// The built-in sample scene and session; each built on first read.
class DemoXrStudio {
 public:
  static const SpatialScene& scene();
  static const XrSession& session();
};

}  // namespace zelk::xr
