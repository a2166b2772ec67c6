#include "database/project/enums/scene_asset_type.h"

#include "core/errors.h"
#include "database/project/enums/enum_text_table.h"

namespace zelk {

namespace {

constexpr std::array<EnumText<SceneAssetType>, 7> kTexts = {{
    {SceneAssetType::character, "character"},
    {SceneAssetType::creature, "creature"},
    {SceneAssetType::vehicle, "vehicle"},
    {SceneAssetType::prop, "prop"},
    {SceneAssetType::weapon, "weapon"},
    {SceneAssetType::wardrobe, "wardrobe"},
    {SceneAssetType::environment, "environment"},
}};

}  // namespace

QString toText(SceneAssetType value) { return enumToText(kTexts, value); }

SceneAssetType parseSceneAssetType(QStringView text) {
  if (const auto value = enumFromText(kTexts, text)) return *value;
  throw FormatException(QStringLiteral("Not a SceneAssetType name: ") + text.toString());
}

}  // namespace zelk
