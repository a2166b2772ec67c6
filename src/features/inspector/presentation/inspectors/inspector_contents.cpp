#include "features/inspector/presentation/inspectors/inspector_contents.h"

#include "database/project/tables/assets.h"
#include "features/character/domain/character_model.h"
#include "features/inspector/domain/inspector_format.h"
#include "features/workspace/domain/workspace_type_label.h"

namespace zelk {

namespace {

const QString kStatus = QStringLiteral("Status");
const QString kLoading = QStringLiteral("Loading");

ReferenceInspectorContent loadingContent() {
  ReferenceInspectorContent content;
  content.properties = {{kStatus, kLoading}};
  return content;
}

}  // namespace

ReferenceInspectorContent assetRowInspectorContent(const db::Asset* row, AssetType type, bool loading) {
  ReferenceInspectorContent content;
  const QString typeLabel = workspaceTypeLabel(type);
  if (row == nullptr) {
    content.properties = {{QStringLiteral("Type"), typeLabel}};
    if (loading) content.properties.push_back({kStatus, kLoading});
    return content;
  }
  content.properties = {{QStringLiteral("Name"), row->name()},
                        {QStringLiteral("Type"), typeLabel},
                        {QStringLiteral("Version"), row->version()},
                        {QStringLiteral("Created"), inspectorDateLabel(row->createdAt())},
                        {QStringLiteral("Modified"), inspectorDateLabel(row->updatedAt())}};
  content.notes = row->description();
  return content;
}

ReferenceInspectorContent itemInspectorContent(const db::Asset* row) {
  if (row == nullptr) return loadingContent();
  ReferenceInspectorContent content;
  content.properties = {{QStringLiteral("Name"), row->name()},
                        {QStringLiteral("Type"), QStringLiteral("Item")},
                        {QStringLiteral("Version"), row->version()}};
  content.notes = row->description();
  return content;
}

ReferenceInspectorContent wardrobeInspectorContent(const WardrobeInspectorData* data) {
  if (data == nullptr) return loadingContent();
  ReferenceInspectorContent content;
  content.properties = {{QStringLiteral("Name"), data->name},
                        {QStringLiteral("Category"), data->category},
                        {QStringLiteral("Material"), data->primaryMaterial},
                        {QStringLiteral("Fabric"), data->fabric},
                        {QStringLiteral("Fit"), data->fit},
                        {QStringLiteral("Style"), data->style}};
  content.counts = {{QStringLiteral("Variants"), QString::number(data->variantNames.size()),
                     QStringLiteral("inspector_layers_outlined")},
                    {QStringLiteral("Relations"), QString::number(data->incomingRelationCount),
                     QStringLiteral("inspector_link_outlined")}};
  return content;
}

ReferenceInspectorContent characterInspectorContent(const CharacterModel* model, const QString* name,
                                                    const CharacterIdentityProfile* profile,
                                                    const CharacterInspectorDetails& details) {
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

std::vector<InspectorProperty> weaponInspectorProperties(const WeaponInspectorData* data) {
  const auto value = [data](QString WeaponInspectorData::*field) {
    return data ? data->*field : kMissingValue;
  };
  return {{QStringLiteral("Type"), value(&WeaponInspectorData::weaponType)},
          {QStringLiteral("Material"), value(&WeaponInspectorData::primaryMaterial)},
          {QStringLiteral("Length"), value(&WeaponInspectorData::lengthText)},
          {QStringLiteral("Energy"), value(&WeaponInspectorData::energyType)},
          {QStringLiteral("Core"), value(&WeaponInspectorData::coreType)},
          {QStringLiteral("Variant"), value(&WeaponInspectorData::defaultVariant)}};
}

}  // namespace zelk
