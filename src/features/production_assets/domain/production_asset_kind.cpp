#include "features/production_assets/domain/production_asset_kind.h"

namespace zelk {

QString productionAssetKindText(ProductionAssetKind kind) {
  return QStringLiteral("ProductionAssetKind.") + productionAssetKindName(kind);
}

QString productionAssetKindName(ProductionAssetKind kind) {
  switch (kind) {
    case ProductionAssetKind::creature: return QStringLiteral("creature");
    case ProductionAssetKind::vehicle: return QStringLiteral("vehicle");
    case ProductionAssetKind::prop: return QStringLiteral("prop");
  }
  return {};
}

QString productionAssetKindPath(ProductionAssetKind kind) {
  return QLatin1Char('/') + productionAssetKindName(kind) + QLatin1Char('s');
}

QString productionAssetNavigatorHeading(ProductionAssetKind kind) {
  return productionAssetKindName(kind).toUpper() + QLatin1Char('S');
}

QString productionAssetDefaultName(ProductionAssetKind kind) {
  switch (kind) {
    case ProductionAssetKind::creature: return QStringLiteral("Byte");
    case ProductionAssetKind::vehicle: return QStringLiteral("Neo Interceptor");
    case ProductionAssetKind::prop: return QStringLiteral("Coffee Cup");
  }
  return {};
}

QStringList productionAssetInspectorSections(ProductionAssetKind kind) {
  switch (kind) {
    case ProductionAssetKind::creature:
      return {QStringLiteral("Identity"),   QStringLiteral("Species"), QStringLiteral("Physical"),
              QStringLiteral("Abilities"),  QStringLiteral("Modes"),   QStringLiteral("References"),
              QStringLiteral("Canon")};
    case ProductionAssetKind::vehicle:
      return {QStringLiteral("Overview"), QStringLiteral("Specifications"), QStringLiteral("Components"),
              QStringLiteral("Weapons"),  QStringLiteral("Interior"),       QStringLiteral("Variants"),
              QStringLiteral("References"), QStringLiteral("Scenes"),       QStringLiteral("Canon")};
    case ProductionAssetKind::prop:
      return {QStringLiteral("Overview"),   QStringLiteral("Category"), QStringLiteral("States"),
              QStringLiteral("Materials"),  QStringLiteral("References"), QStringLiteral("Used In"),
              QStringLiteral("Continuity")};
  }
  return {};
}

}  // namespace zelk
