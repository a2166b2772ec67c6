#pragma once
// The counts the project bible's overview shows, each one SQL aggregate over
// the open project's rows, so the read does not grow with what it counts.
#include <QString>

#include <cstdint>

namespace zelk {

struct BibleFigures {
  std::int64_t canonRules = 0;
  // Bible entries and the species, technologies and power systems of the
  // worldbuilding tables.
  std::int64_t loreEntities = 0;
  std::int64_t historicalEvents = 0;
  std::int64_t conflicts = 0;
  std::int64_t unresolvedConflicts = 0;

  bool operator==(const BibleFigures&) const = default;
};

// Through a connection of its own to the project's database file, so a
// worker can count while the UI thread's connection stays its own.
BibleFigures readBibleFigures(const QString& databasePath, const QString& projectId);

}  // namespace zelk
