/*
 * Names the session states and supplies a sample scene and session, each held in a function-local
 * static and handed out by const reference.
 */
#include "core/xr/spatial_scene.h"

namespace zelk::xr {

QString stateName(XrSessionState state) {
  switch (state) {
    case XrSessionState::idle: return QStringLiteral("idle");
    case XrSessionState::starting: return QStringLiteral("starting");
    case XrSessionState::running: return QStringLiteral("running");
    case XrSessionState::paused: return QStringLiteral("paused");
    case XrSessionState::ended: return QStringLiteral("ended");
  }
  // Reached only by a value outside the enum, which gives a null string. Leaving out a default
  // case lets compilers warn when a new state has no name.
  return {};
}

const SpatialScene& DemoXrStudio::scene() {
  static const SpatialScene kScene = [] {
    SpatialScene scene;
    scene.addAnchor({QStringLiteral("a1"), 0.0, QStringLiteral("kael")});
    scene.addAnchor({QStringLiteral("a2"), 1.0, QStringLiteral("north")});
    return scene;
  }();
  return kScene;
}

const XrSession& DemoXrStudio::session() {
  static const XrSession kSession{XrSessionState::idle};
  return kSession;
}

}  // namespace zelk::xr
