#pragma once
// The kinds the production asset mock-up shows (text form
// "ProductionAssetKind.<name>"), with its constants.
#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

enum class ProductionMockupKind { creature, vehicle, prop };

// "ProductionAssetKind.creature".
QString productionAssetKindText(ProductionMockupKind kind);
// "creature", "vehicle", "prop".
QString productionAssetKindName(ProductionMockupKind kind);
// "/creatures", "/vehicles", "/props".
QString productionAssetKindPath(ProductionMockupKind kind);
// "CREATURES", "VEHICLES", "PROPS".
QString productionAssetNavigatorHeading(ProductionMockupKind kind);
// "Byte", "Neo Interceptor", "Coffee Cup".
QString productionAssetDefaultName(ProductionMockupKind kind);
QStringList productionAssetInspectorSections(ProductionMockupKind kind);

}  // namespace zelk
