/*
 * Supplies one fixed sample release, 1.2.0 with web and desktop artifacts, from a function-local
 * static that callers share by const reference.
 */
#include "core/publishing/demo_publishing.h"

namespace zelk::publishing {

const PublishManifest& DemoPublishing::manifest() {
  static const PublishManifest kManifest(
      SemVer{1, 2, 0}, QStringLiteral("Plugin system, rendering, animation, audio engines"),
      QStringLiteral("demo-checksum"),
      {{BuildTarget::web, QStringLiteral("web.zip")}, {BuildTarget::desktop, QStringLiteral("windows.zip")}});
  return kManifest;
}

}  // namespace zelk::publishing
