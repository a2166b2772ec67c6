#pragma once
// The open project's references as the library shows them.
#include "core/state/future_provider.h"
#include "database/project/models/reference_model.h"

#include <QString>

#include <vector>

namespace zelk {

class ProviderContainer;
struct ReferenceImportDraft;

QCoro::Task<std::vector<ReferenceModel>> loadProjectReferences(Ref ref);

// The open project's references, primary first then by priority; empty
// without a project. File paths are resolved as `resolveReferenceLocation`
// says.
inline const FutureProvider<std::vector<ReferenceModel>> projectReferencesProvider{"projectReferencesProvider",
                                                                                   loadProjectReferences};

// A stored location as the library uses it: a web address unchanged, a
// file as `ProjectPackage::locateStored` finds it. A path that leaves the
// package gives the empty text, which names no file.
QString resolveReferenceLocation(const QString& packageRoot, const QString& stored);

// The library's two actions over the open project; both re-read the list
// when they succeed, and fail with StateError when no project is open.
// Import takes a new random id and the source "imported".
QCoro::Task<void> importReferenceDraft(ProviderContainer* providers, ReferenceImportDraft draft);
QCoro::Task<void> setPrimaryReference(ProviderContainer* providers, ReferenceModel reference);

}  // namespace zelk
