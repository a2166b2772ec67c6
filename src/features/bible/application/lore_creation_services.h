#pragma once
// The entities lore links can name, and creating lore entities and factions
// without taking a name already in use. Plain writes, not commands; the
// name check and the write run one after the other on the UI thread.
#include "core/errors.h"
#include "features/bible/domain/bible_models.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class Clock;
class ProjectDatabase;

// The catalog holds the name already, compared in normalised form.
class LoreEntityExistsError final : public StateError {
 public:
  explicit LoreEntityExistsError(const QString& existingName)
      : StateError(QStringLiteral("Lore entity already exists: ") + existingName) {}
};

class CreateLoreEntityService {
 public:
  explicit CreateLoreEntityService(const Clock& clock) : m_clock(clock) {}

  // Characters, environments, factions, species, technologies and power
  // systems as the database returns them, then bible entries with a title
  // by title.
  static std::vector<LoreEntityRef> loadCatalog(ProjectDatabase& database, const QString& projectId);
  // The stored name of the catalog entity with the same normalised name.
  static std::optional<QString> findExistingName(ProjectDatabase& database, const QString& projectId,
                                                 const QString& name);
  // A bible entry of type lore titled with the trimmed name. ArgumentError
  // "must not be blank"; LoreEntityExistsError for a taken name.
  LoreEntityRef create(ProjectDatabase& database, const QString& name, const QString& projectId) const;

 private:
  const Clock& m_clock;
};

class CreateFactionService {
 public:
  // A faction row only (no asset row). ArgumentError "must not be blank";
  // StateError "Faction already exists: <stored name>" when a faction of
  // the project has the name, trimmed and ignoring case.
  static FactionModel create(ProjectDatabase& database, const QString& name, const QString& projectId,
                             const QString& ideology = QString());
};

}  // namespace zelk
