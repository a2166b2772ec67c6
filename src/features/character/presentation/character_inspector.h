#pragma once
// The inspector of a selected character: its identity, locks, references and
// versions in the shared reference body.
#include "features/inspector/domain/inspector_data.h"
#include "features/inspector/presentation/inspectors/asset_inspectors.h"
#include "features/inspector/presentation/reference_inspector_panel.h"

namespace zelk {

struct CharacterModel;
struct CharacterIdentityProfile;

class CharacterInspector final : public AssetInspectorView {
  Q_OBJECT
 public:
  CharacterInspector(ProviderContainer& providers, QString assetId, QWidget* parent = nullptr);

 protected:
  QWidget* buildBody() override;
};

// A pointer argument is null when its provider has no value (loading, failed
// or missing).
ReferenceInspectorContent characterInspectorContent(const CharacterModel* model, const QString* name,
                                                    const CharacterIdentityProfile* profile,
                                                    const CharacterInspectorDetails& details);

}  // namespace zelk
