/*
 * Translates between database rows and the bible's domain models. Reads select by project or by id
 * and build a model from each row; saves start from the columns that insert() takes, fill in the
 * rest and hand the row to one insert-or-update call. Tags and the enum values are stored as text,
 * so they are converted on both ways. Nothing is cached, so each call sees the tables as they are.
 */
#include "features/bible/data/bible_repositories.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "database/project/project_database.h"
#include "database/project/tables/bible_entries.h"
#include "database/project/tables/bible_timeline.h"
#include "database/project/tables/factions.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Accepts only an array of strings: "[]" gives an empty list, while ["a", 1] throws at the 1 and
// no part of the list is returned.
QStringList decodeTags(const QString& json) {
  const Json value = parseJson(json.toStdString());
  if (!value.is_array()) throw FormatException(QStringLiteral("tags_json is not a JSON array: ") + json);
  QStringList tags;
  for (const Json& tag : value) {
    if (!tag.is_string()) throw FormatException(QStringLiteral("a tag is not a text: ") + json);
    tags << toQString(tag.get<std::string>());
  }
  return tags;
}

QString encodeTags(const QStringList& tags) {
  // Starts as an array so that no tags are written as "[]". A default Json is null, and
  // decodeTags() would refuse the text "null".
  Json array = Json::array();
  for (const QString& tag : tags) array.push_back(toStd(tag));
  return toQString(toCompactJson(array));
}

TimelineEraModel eraModel(const db::TimelineEra& e) {
  return {e.id(), e.projectId(), e.name(), e.description(), e.orderIndex(), e.startLabel(), e.endLabel(), e.imagePath()};
}

FactionModel factionModel(const db::Faction& f) {
  return {f.assetId(), f.projectId(), f.name(), f.description(), f.ideology(), f.status(), f.headquarters(),
          f.imagePath()};
}

}  // namespace

std::vector<BibleEntry> BibleRepository::listEntries(const QString& projectId) {
  std::vector<BibleEntry> entries;
  for (const db::BibleEntryRow& row : m_database->bibleEntries().select(
           {.where = db::BibleEntriesTable::projectId.equals(projectId),
            .orderBy = {db::BibleEntriesTable::title.asc()}})) {
    entries.push_back({row.id(), row.projectId(), parseBibleEntryType(row.type()), row.title(), row.content(),
                       parseCanonStatus(row.canonStatus()), decodeTags(row.tagsJson()), row.createdAt(),
                       row.updatedAt()});
  }
  return entries;
}

void BibleRepository::saveEntry(const BibleEntry& entry) {
  // The creation time is written along with the rest, so an edit of a stored entry has to carry
  // its old createdAt. The update time is also taken from the model; it is not set here.
  db::BibleEntriesCompanion row = db::BibleEntriesCompanion::insert(entry.id, entry.projectId, toText(entry.type),
                                                                    entry.title, entry.createdAt, entry.updatedAt);
  row.content = entry.content;
  row.canonStatus = toText(entry.canonStatus);
  row.tagsJson = encodeTags(entry.tags);
  m_database->insertOnConflictUpdate(row);
}

std::vector<TimelineEraModel> BibleTimelineRepository::listEras(const QString& projectId) {
  std::vector<TimelineEraModel> eras;
  // Eras with the same order index have no second sort key, so their order among themselves is not
  // fixed.
  for (const db::TimelineEra& e : m_database->timelineEras().select(
           {.where = db::TimelineErasTable::projectId.equals(projectId),
            .orderBy = {db::TimelineErasTable::orderIndex.asc()}})) {
    eras.push_back(eraModel(e));
  }
  return eras;
}

std::vector<TimelineEraModel> BibleTimelineRepository::listErasById(const QString& id) {
  std::vector<TimelineEraModel> eras;
  // An unknown id gives an empty list, not an error.
  for (const db::TimelineEra& e : m_database->timelineEras().select({.where = db::TimelineErasTable::id.equals(id)})) {
    eras.push_back(eraModel(e));
  }
  return eras;
}

void BibleTimelineRepository::saveEra(const TimelineEraModel& era) {
  // The fields are taken from the model as they stand. To change one of them, start from the
  // stored era, for example through copyWith(): an era built with just a name would save an empty
  // description and image path.
  db::TimelineErasCompanion row = db::TimelineErasCompanion::insert(era.id, era.projectId, era.name, era.orderIndex);
  row.description = era.description;
  row.startLabel = era.startLabel;
  row.endLabel = era.endLabel;
  row.imagePath = era.imagePath;
  m_database->insertOnConflictUpdate(row);
}

std::vector<FactionModel> FactionRepository::listForProject(const QString& projectId) {
  std::vector<FactionModel> factions;
  for (const db::Faction& f : m_database->factions().select(
           {.where = db::FactionsTable::projectId.equals(projectId), .orderBy = {db::FactionsTable::name.asc()}})) {
    factions.push_back(factionModel(f));
  }
  return factions;
}

std::optional<FactionModel> FactionRepository::get(const QString& assetId) {
  // Returns on the first row; the loop body does not run at all when the id is unknown.
  for (const db::Faction& f : m_database->factions().select({.where = db::FactionsTable::assetId.equals(assetId)})) {
    return factionModel(f);
  }
  return std::nullopt;
}

void FactionRepository::save(const FactionModel& faction) {
  // The asset id tells which faction is saved. Whether another faction has the name is not checked
  // here; CreateFactionService asks findByName() before it saves a new one.
  db::FactionsCompanion row = db::FactionsCompanion::insert(faction.assetId, faction.projectId, faction.name);
  row.description = faction.description;
  row.ideology = faction.ideology;
  row.status = faction.status;
  row.headquarters = faction.headquarters;
  row.imagePath = faction.imagePath;
  m_database->insertOnConflictUpdate(row);
}

std::optional<FactionModel> FactionRepository::findByName(const QString& projectId, const QString& name) {
  // Compared in Qt and not in SQL: toLower() also folds letters outside ASCII, such as "É", which
  // SQLite's built-in lower() leaves alone. The cost is that the project's factions are all loaded
  // for one lookup.
  const QString wanted = name.trimmed().toLower();
  // Taken by non-const reference so that the match can be moved out. The list is a temporary of
  // this loop, so nobody sees the emptied element.
  for (FactionModel& faction : listForProject(projectId)) {
    if (faction.name.trimmed().toLower() == wanted) return std::move(faction);
  }
  return std::nullopt;
}

}  // namespace zelk
