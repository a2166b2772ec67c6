#pragma once
// The eight views of the resilience centre, one route each.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace zelk {

enum class ProjectResilienceView { diagnostics, repair, backups, exportPackage, importPackage, storage, cache, trash };

inline constexpr std::array<ProjectResilienceView, 8> kProjectResilienceViews{
    ProjectResilienceView::diagnostics, ProjectResilienceView::repair,        ProjectResilienceView::backups,
    ProjectResilienceView::exportPackage, ProjectResilienceView::importPackage, ProjectResilienceView::storage,
    ProjectResilienceView::cache,       ProjectResilienceView::trash};

// "/project-diagnostics", "/project-repair", ...
QString resilienceViewRoute(ProjectResilienceView view);
// "Project Diagnostics", "Project Repair", ...
QString resilienceViewTitle(ProjectResilienceView view);

// A size as the centre writes it: "1023 B", "1.5 KB", "1.0 MB", "2.3 GB".
QString formatResilienceBytes(std::int64_t bytes);

}  // namespace zelk
