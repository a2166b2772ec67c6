/*
 * Maps the kinds of placed assets to and from their stored names through one table. The
 * enumeration has no catch-all value, so parsing throws on an unknown text instead of choosing a
 * kind.
 */
#include "database/project/enums/scene_asset_type.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {

namespace {

constexpr stored_enum::Names<SceneAssetType, kAllSceneAssetTypes.size()> kSceneAssetTypeTexts{
    QLatin1String("SceneAssetType"),
    {QLatin1String("character"), QLatin1String("creature"), QLatin1String("vehicle"), QLatin1String("prop"),
     QLatin1String("weapon"), QLatin1String("wardrobe"), QLatin1String("environment")}};

}  // namespace

QString toText(SceneAssetType value) { return kSceneAssetTypeTexts.nameOf(value); }

SceneAssetType parseSceneAssetType(QStringView text) { return kSceneAssetTypeTexts.parseOrThrow(text); }

}  // namespace zelk
