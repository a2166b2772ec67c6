#pragma once
#include "core/publishing/publish_manifest.h"

namespace zelk::publishing {

// The built-in sample release the publishing panel reports on; built on
// first read and kept for the life of the process.
class DemoPublishing {
 public:
  static const PublishManifest& manifest();
};

}  // namespace zelk::publishing
