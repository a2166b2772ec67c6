#pragma once
// The kinds the production asset mock-up shows, with its constants.
#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

enum class ProductionAssetKind { creature, vehicle, prop };

// "ProductionAssetKind.creature".
QString productionAssetKindText(ProductionAssetKind kind);
// "creature", "vehicle", "prop".
QString productionAssetKindName(ProductionAssetKind kind);
// "/creatures", "/vehicles", "/props".
QString productionAssetKindPath(ProductionAssetKind kind);
// "CREATURES", "VEHICLES", "PROPS".
QString productionAssetNavigatorHeading(ProductionAssetKind kind);
// "Byte", "Neo Interceptor", "Coffee Cup".
QString productionAssetDefaultName(ProductionAssetKind kind);
QStringList productionAssetInspectorSections(ProductionAssetKind kind);

}  // namespace zelk
