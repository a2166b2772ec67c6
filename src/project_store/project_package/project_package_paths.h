/*
 * Builds the paths of the media folders by adding fixed names to the package's assets and cache
 * folders. Nothing here creates a folder or checks that it exists.
 */
#pragma once
// The media folders of a package; handles only.
#include "project_store/project_package/project_package.h"

namespace zelk {

class ProjectPackagePaths {
 public:
  // Keeps its own copy of the package, so the object does not depend on the lifetime of the one
  // passed in.
  explicit ProjectPackagePaths(ProjectPackage package) : m_package(std::move(package)) {}

  QString images() const { return m_package.assetsDirectory() + QStringLiteral("/images"); }
  QString references() const { return m_package.assetsDirectory() + QStringLiteral("/references"); }
  QString audio() const { return m_package.assetsDirectory() + QStringLiteral("/audio"); }
  QString video() const { return m_package.assetsDirectory() + QStringLiteral("/video"); }
  QString generated() const { return m_package.assetsDirectory() + QStringLiteral("/generated"); }
  QString attachments() const { return m_package.assetsDirectory() + QStringLiteral("/attachments"); }
  // From here on the folders lie under the cache, not under the assets like those above.
  QString thumbnails() const { return m_package.cacheDirectory() + QStringLiteral("/thumbnails"); }
  QString waveforms() const { return m_package.cacheDirectory() + QStringLiteral("/waveforms"); }
  QString previews() const { return m_package.cacheDirectory() + QStringLiteral("/previews"); }

 private:
  ProjectPackage m_package;
};

}  // namespace zelk
