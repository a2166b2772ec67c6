/*
 * Turns provider values into the plain data the inspectors draw, without creating widgets. Three
 * functions fill a ReferenceInspectorContent for the shared panel, and the fourth returns bare
 * rows for the weapon column. Each accepts null and still returns something to show. Blank values
 * are passed along unfiltered, because the panel drops blank properties and notes itself. The
 * order of the entries here is the order on screen.
 */
#include "features/inspector/presentation/inspectors/inspector_contents.h"

#include "database/project/tables/assets.h"
#include "features/inspector/domain/inspector_format.h"
#include "features/workspace_contract/domain/workspace_type_label.h"

namespace zelk {

namespace {

const QString kStatus = QStringLiteral("Status");
const QString kLoading = QStringLiteral("Loading");

// One property is enough to make the panel show its properties section; the other fields stay
// empty, so their sections are left out.
ReferenceInspectorContent loadingContent() {
  ReferenceInspectorContent content;
  content.properties = {{kStatus, kLoading}};
  return content;
}

}  // namespace

// `loading` matters only without a row. With a null row the result is the type alone, or the type
// followed by the status while loading; once there is a row it is shown in full, even during a
// reload.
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

// The type is written out here, as this function is given no AssetType to take a label from.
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
  // Counts travel as text. A zero becomes "0" and keeps its tile, since the panel hides only "—".
  content.counts = {{QStringLiteral("Variants"), QString::number(data->variantNames.size()),
                     QStringLiteral("inspector_layers_outlined")},
                    {QStringLiteral("Relations"), QString::number(data->incomingRelationCount),
                     QStringLiteral("inspector_link_outlined")}};
  return content;
}

std::vector<InspectorProperty> weaponInspectorProperties(const WeaponInspectorData* data) {
  // Takes a pointer to a member so the null check stands in one place. With null data all six rows
  // get kMissingValue; otherwise the named field's text is used as it stands.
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
