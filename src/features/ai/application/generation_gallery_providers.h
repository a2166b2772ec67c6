#pragma once
// The open project's generated outputs as the gallery shows them, and the
// gallery's two actions over the open session.
#include "core/state/future_provider.h"
#include "features/ai/domain/generation_gallery_item.h"
#include "features/ai/domain/generation_promotion_draft.h"

#include <optional>
#include <vector>

namespace zelk {

class ProviderContainer;

QCoro::Task<std::vector<GenerationGalleryItem>> loadProjectGenerationOutputs(Ref ref);

// The outputs with a stored path, in the repository's order; empty without
// a project. Read in one query on the UI thread's connection; the disk is
// not touched here. Computed again only when the open project changes.
inline const FutureProvider<std::vector<GenerationGalleryItem>> projectGenerationOutputsProvider{
    "projectGenerationOutputsProvider", loadProjectGenerationOutputs};

// Imports the item's file as a generated reference of the draft's owner and
// opens its consistency review. Fails with StateError when no project is
// open, and as GenerationReferenceService does.
QCoro::Task<void> useGenerationAsReference(ProviderContainer* providers, GenerationGalleryItem item,
                                           GenerationPromotionDraft draft);

struct GenerationComparison {
  // The primary reference's file: an absolute stored path unchanged, a
  // relative one inside the package.
  QString referencePath;
  QString generatedPath;
};

// The primary reference of the owner and type beside the item's file; none
// when the owner has no primary reference of that type. An item whose file
// leaves the package fails with PathEscapeException.
QCoro::Task<std::optional<GenerationComparison>> findPrimaryComparison(ProviderContainer* providers,
                                                                       GenerationGalleryItem item,
                                                                       QString ownerAssetId, ReferenceType type);

}  // namespace zelk
