#pragma once
// The inspector of a selected story: its properties, the synopsis as notes
// and its chapter and scene counts in the shared inspector body.
#include "features/inspector/presentation/inspectors/asset_inspectors.h"
#include "features/inspector/presentation/reference_inspector_panel.h"
#include "features/story/domain/story_models.h"

namespace zelk {

// Without a story "Status" reads "Loading"; without counts none are shown.
ReferenceInspectorContent storyInspectorContent(const StoryModel* story, const StoryStructureCounts* counts);

class StoryInspector final : public AssetInspectorView {
  Q_OBJECT
 public:
  StoryInspector(ProviderContainer& providers, QString storyId, QWidget* parent = nullptr);

 protected:
  QWidget* buildBody() override;
};

}  // namespace zelk
