#include "features/project_resilience/application/project_storage_analyzer.h"

#include "core/async/worker.h"
#include "features/project_resilience/data/file_tree_walk.h"

#include <QFileInfo>

namespace zelk {

ProjectStorageAnalyzer::ProjectStorageAnalyzer(ProjectPackage package) : m_package(std::move(package)) {}

ProjectStorageReport ProjectStorageAnalyzer::analyzeNow() const {
  ProjectStorageReport report;
  walkFiles(m_package.root(), {LinkFollowing::never, {}, {}}, [&report](const QString& relative, const QString& path) {
    report.files.push_back({relative, QFileInfo(path).size(), storageCategoryOf(relative)});
  });
  return report;
}

QCoro::Task<ProjectStorageReport> ProjectStorageAnalyzer::analyze() const {
  auto work = [analyzer = *this] { return analyzer.analyzeNow(); };
  co_return co_await async::runOnWorker(std::move(work));
}

}  // namespace zelk
