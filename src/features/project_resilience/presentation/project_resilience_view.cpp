/*
 * Maps each view to its route and title, and writes byte counts as short text. The functions are
 * pure and share no state.
 */
#include "features/project_resilience/presentation/project_resilience_view.h"

namespace zelk {

// The switch has no default, so compilers that check enum switches can point out a view added
// without a route. The empty string after it is reached just by a value outside the enum.
QString resilienceViewRoute(ProjectResilienceView view) {
  switch (view) {
    case ProjectResilienceView::diagnostics: return QStringLiteral("/project-diagnostics");
    case ProjectResilienceView::repair: return QStringLiteral("/project-repair");
    case ProjectResilienceView::backups: return QStringLiteral("/project-backups");
    case ProjectResilienceView::exportPackage: return QStringLiteral("/project-export");
    case ProjectResilienceView::importPackage: return QStringLiteral("/project-import");
    case ProjectResilienceView::storage: return QStringLiteral("/project-storage");
    case ProjectResilienceView::cache: return QStringLiteral("/project-cache");
    case ProjectResilienceView::trash: return QStringLiteral("/project-trash");
  }
  return {};
}

QString resilienceViewTitle(ProjectResilienceView view) {
  switch (view) {
    case ProjectResilienceView::diagnostics: return QStringLiteral("Project Diagnostics");
    case ProjectResilienceView::repair: return QStringLiteral("Project Repair");
    case ProjectResilienceView::backups: return QStringLiteral("Project Backups");
    case ProjectResilienceView::exportPackage: return QStringLiteral("Project Export");
    case ProjectResilienceView::importPackage: return QStringLiteral("Project Import");
    case ProjectResilienceView::storage: return QStringLiteral("Project Storage");
    case ProjectResilienceView::cache: return QStringLiteral("Project Cache");
    case ProjectResilienceView::trash: return QStringLiteral("Project Trash");
  }
  return {};
}

// Picks the unit by whole-byte limits, then divides as double: 1536 gives "1.5 KB". GB is the
// largest unit, so 2048 GB stays "2048.0 GB", and a negative count falls into the first branch.
// The int product 1024 * 1024 * 1024 still fits in 32 bits; one more factor would need a 64-bit
// literal.
QString formatResilienceBytes(std::int64_t bytes) {
  constexpr double kKilo = 1024.0;
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < 1024 * 1024) return QString::number(bytes / kKilo, 'f', 1) + QStringLiteral(" KB");
  if (bytes < 1024 * 1024 * 1024) return QString::number(bytes / (kKilo * kKilo), 'f', 1) + QStringLiteral(" MB");
  return QString::number(bytes / (kKilo * kKilo * kKilo), 'f', 1) + QStringLiteral(" GB");
}

}  // namespace zelk
