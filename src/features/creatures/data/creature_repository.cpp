#include "features/creatures/data/creature_repository.h"

#include "database/project/project_database.h"
#include "database/project/tables/creatures.h"
#include "database/sql/expr.h"

namespace zelk {

using db::CreatureAbilitiesTable;
using db::CreatureModesTable;
using db::CreaturePhysicalProfilesTable;
using db::CreaturesTable;

namespace {

CreatureModel modelOf(const db::Creature& row) {
  return CreatureModel{row.assetId(),     row.projectId(), row.name(),  parseCreatureCategory(row.category()),
                       row.description(), row.behavior(),  row.origin()};
}

}  // namespace

std::vector<CreatureModel> CreatureRepository::listForProject(const QString& projectId) {
  std::vector<CreatureModel> out;
  m_database->selectEach<CreaturesTable>(
      {.where = CreaturesTable::projectId.equals(projectId), .orderBy = {CreaturesTable::name.asc()}},
      [&out](const db::Creature& row) {
        out.push_back(modelOf(row));
        return true;
      });
  return out;
}

std::optional<CreatureModel> CreatureRepository::getCreature(const QString& assetId) {
  const auto row = m_database->creatures().selectOne({.where = CreaturesTable::assetId.equals(assetId)});
  if (!row) return std::nullopt;
  return modelOf(*row);
}

std::optional<CreaturePhysicalProfile> CreatureRepository::getPhysicalProfile(const QString& creatureId) {
  const auto row = m_database->creaturePhysicalProfiles().selectOne(
      {.where = CreaturePhysicalProfilesTable::creatureId.equals(creatureId)});
  if (!row) return std::nullopt;
  return CreaturePhysicalProfile{row->heightCm(), row->lengthCm(), row->weightKg(), row->bodyStructure(),
                                 row->distinguishingFeatures()};
}

std::vector<CreatureAbilityModel> CreatureRepository::abilitiesFor(const QString& creatureId) {
  std::vector<CreatureAbilityModel> out;
  for (const db::CreatureAbility& row : m_database->creatureAbilities().select(
           {.where = CreatureAbilitiesTable::creatureId.equals(creatureId),
            .orderBy = {CreatureAbilitiesTable::sortOrder.asc()}})) {
    out.push_back({row.id(), row.name(), row.description()});
  }
  return out;
}

std::vector<CreatureModeModel> CreatureRepository::modesFor(const QString& creatureId) {
  std::vector<CreatureModeModel> out;
  for (const db::CreatureMode& row :
       m_database->creatureModes().select({.where = CreatureModesTable::creatureId.equals(creatureId),
                                          .orderBy = {sql::Expr::raw(QStringLiteral("rowid")).asc()}})) {
    out.push_back({row.id(), row.name(), row.description(), row.defaultMode()});
  }
  return out;
}

}  // namespace zelk
