/*
 * Gathers what four providers hold about one character into the content of the shared reference
 * panel. buildBody watches the model, name, identity profile and details of the asset, and
 * characterInspectorContent turns them into properties, tags, notes, locks, counts and versions
 * from its arguments alone. A value that is not there arrives as a null pointer or as default
 * details, so the same rows are built whether or not the character has loaded.
 */
#include "features/character/presentation/character_inspector.h"

#include "core/state/provider_watcher.h"
#include "features/character/application/character_providers.h"
#include "features/character/domain/character_model.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/inspector/domain/inspector_format.h"

namespace zelk {

ReferenceInspectorContent characterInspectorContent(const CharacterModel* model, const QString* name,
                                                    const CharacterIdentityProfile* profile,
                                                    const CharacterInspectorDetails& details) {
  // The model's display name wins, even when empty; then the watched name, then the name in the
  // details. "Unknown asset" appears only when model and name are both null and the details name
  // is empty.
  QString shownName;
  if (model != nullptr) {
    shownName = model->displayName;
  } else if (name != nullptr) {
    shownName = *name;
  } else {
    shownName = details.name.isEmpty() ? QStringLiteral("Unknown asset") : details.name;
  }
  ReferenceInspectorContent content;
  content.properties = {
      {QStringLiteral("Name"), shownName},
      {QStringLiteral("Role"), model ? model->alias : QString()},
      {QStringLiteral("Gender"), model ? model->gender : QString()},
      {QStringLiteral("Age"), model && model->age ? QString::number(*model->age) : QString()},
      {QStringLiteral("Height"), characterHeightLabel(model ? model->heightCm : std::nullopt)},
      {QStringLiteral("Version"), details.version},
      {QStringLiteral("Created"), inspectorDateLabel(details.createdAt)},
      {QStringLiteral("Modified"), inspectorDateLabel(details.updatedAt)}};
  content.tags = details.tags;
  content.notes = profile ? profile->notes : QString();
  // Takes a pointer to a bool member so that one closure serves the seven locks. The null test
  // comes first, so without a profile a lock reads as off and nothing is dereferenced.
  const auto lock = [profile](const QString& label, bool CharacterIdentityProfile::*flag) {
    return InspectorLockState{label, profile != nullptr && profile->*flag};
  };
  using Row = CharacterIdentityProfile;
  content.locks = {lock(QStringLiteral("Face Lock"), &Row::faceLock),
                   lock(QStringLiteral("Hair Geometry Lock"), &Row::hairLock),
                   lock(QStringLiteral("Body Proportion Lock"), &Row::bodyLock),
                   lock(QStringLiteral("Color Lock"), &Row::colorLock),
                   lock(QStringLiteral("Wardrobe Lock"), &Row::outfitLock),
                   lock(QStringLiteral("Weapon Lock"), &Row::weaponLock),
                   lock(QStringLiteral("Accessory Lock"), &Row::accessoryLock)};
  content.counts = {{QStringLiteral("References"), QString::number(details.referenceCount),
                     QStringLiteral("inspector_description_outlined")}};
  content.versions = details.versionLabels;
  return content;
}

CharacterInspector::CharacterInspector(ProviderContainer& providers, QString assetId, QWidget* parent)
    : AssetInspectorView(providers, std::move(assetId), QStringLiteral("character-inspector"), parent) {
  // Called from this constructor because a virtual call made while the base class is being
  // constructed would not reach the buildBody override here.
  start();
}

QWidget* CharacterInspector::buildBody() {
  const auto model = watcher().watch(characterWorkspaceProvider(assetId()));
  const auto name = watcher().watch(characterInspectorNameProvider(assetId()));
  const auto profile = watcher().watch(characterIdentityProvider(assetId()));
  const auto details = watcher().watch(characterInspectorDetailsProvider(assetId()));
  const CharacterInspectorDetails* shownDetails = details.valueOrNull();
  // A model state other than data is passed as null, so the shown name then comes from the name
  // provider or the details.
  return new ReferenceInspectorPanel(characterInspectorContent(
      model.isData() ? inspectedValue(model) : nullptr, inspectedValue(name), inspectedValue(profile),
      shownDetails ? *shownDetails : CharacterInspectorDetails{}));
}

}  // namespace zelk
