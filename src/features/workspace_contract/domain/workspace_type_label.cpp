/*
 * Builds a readable label from an asset type's name by capitalizing the first letter and spacing
 * later capitals, so "powerSystem" would become "Power System".
 */
#include "features/workspace_contract/domain/workspace_type_label.h"

namespace zelk {

QString workspaceTypeLabel(AssetType type) {
  if (type == AssetType::prop) return QStringLiteral("Item");
  const QString name = assetTypeName(type);
  QString label;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name.at(i);
    if (i == 0) {
      label += c.toUpper();
    } else {
      if (c.isUpper()) label += QLatin1Char(' ');
      label += c;
    }
  }
  return label;
}

}  // namespace zelk
