/*
 * Maps each mock-up kind to its fixed texts. The lower-case name is the base: the qualified text,
 * the path and the navigator heading are all put together from it, so changing a name changes
 * those three as well. The default name and the inspector sections have switches of their own.
 */
#include "features/production_assets/domain/production_mockup_kind.h"

namespace zelk {

QString productionAssetKindText(ProductionMockupKind kind) {
  return QStringLiteral("ProductionAssetKind.") + productionAssetKindName(kind);
}

QString productionAssetKindName(ProductionMockupKind kind) {
  switch (kind) {
    case ProductionMockupKind::creature: return QStringLiteral("creature");
    case ProductionMockupKind::vehicle: return QStringLiteral("vehicle");
    case ProductionMockupKind::prop: return QStringLiteral("prop");
  }
  // Reached only for a value outside the enumerators, such as a cast integer. The empty name then
  // flows on: the path becomes "/s" and the heading "S".
  return {};
}

QString productionAssetKindPath(ProductionMockupKind kind) {
  // The plural is a plain "s" on the name, "prop" giving "/props"; a kind with an irregular plural
  // would need a case of its own.
  return QLatin1Char('/') + productionAssetKindName(kind) + QLatin1Char('s');
}

QString productionAssetNavigatorHeading(ProductionMockupKind kind) {
  return productionAssetKindName(kind).toUpper() + QLatin1Char('S');
}

QString productionAssetDefaultName(ProductionMockupKind kind) {
  switch (kind) {
    case ProductionMockupKind::creature: return QStringLiteral("Byte");
    case ProductionMockupKind::vehicle: return QStringLiteral("Neo Interceptor");
    case ProductionMockupKind::prop: return QStringLiteral("Coffee Cup");
  }
  return {};
}

QStringList productionAssetInspectorSections(ProductionMockupKind kind) {
  switch (kind) {
    case ProductionMockupKind::creature:
      return {QStringLiteral("Identity"),   QStringLiteral("Species"), QStringLiteral("Physical"),
              QStringLiteral("Abilities"),  QStringLiteral("Modes"),   QStringLiteral("References"),
              QStringLiteral("Canon")};
    case ProductionMockupKind::vehicle:
      return {QStringLiteral("Overview"), QStringLiteral("Specifications"), QStringLiteral("Components"),
              QStringLiteral("Weapons"),  QStringLiteral("Interior"),       QStringLiteral("Variants"),
              QStringLiteral("References"), QStringLiteral("Scenes"),       QStringLiteral("Canon")};
    case ProductionMockupKind::prop:
      return {QStringLiteral("Overview"),   QStringLiteral("Category"), QStringLiteral("States"),
              QStringLiteral("Materials"),  QStringLiteral("References"), QStringLiteral("Used In"),
              QStringLiteral("Continuity")};
  }
  return {};
}

}  // namespace zelk
