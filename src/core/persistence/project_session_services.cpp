#include "core/persistence/project_session_services.h"

#include "core/errors.h"

namespace zelk {

// The six command types arrive with the character, timeline and relation
// features; until then stored rows of those types are skipped on open.
void registerProjectCommandTypes(CommandTypeRegistry&, const ProjectSessionScope&) {}

// The narrative-workspace services arrive with the workspace features.
std::unique_ptr<ProjectWorkspaceServices> createProjectWorkspaceServices(const ProjectSessionScope&) {
  return nullptr;
}

// The passphrase check arrives with the project lock service. Until then an
// unlock is refused as unavailable rather than answered as a wrong
// passphrase.
QCoro::Task<bool> unlockProjectPassphrase(ProjectDatabase&, QString, QString) {
  throw StateError(QStringLiteral("Passphrase unlocking is not available"));
  co_return false;
}

}  // namespace zelk
