#pragma once
// The schema versions of a project database as data: one step per version
// from 2 to 62, each with the changes it makes and, per change, the stored
// versions for which it runs. An upgrade tests every change against the
// version the file had when it was opened, in step order.
#include <vector>

namespace zelk {

struct SchemaChange {
  enum class Kind {
    CreateTable,     // create-if-not-exists from the table's current definition
    AddColumn,       // the column's add statement, unless the live table has the column
    CopyLegacyTags,  // the tag copy of version 15
    CreateIndexes,   // the indexes of the tables that earlier steps create
  };
  Kind kind;
  // Runs when firstVersion <= stored version <= lastVersion.
  int firstVersion;
  int lastVersion;
  const char* table = nullptr;   // SQL name, for CreateTable and AddColumn
  const char* column = nullptr;  // SQL name, for AddColumn

  bool appliesTo(int storedVersion) const {
    return storedVersion >= firstVersion && storedVersion <= lastVersion;
  }
};

struct SchemaStep {
  int version;                        // the version the step introduces
  std::vector<SchemaChange> changes;  // in the order they run
};

// Steps 2 to 62, in ascending order.
const std::vector<SchemaStep>& projectSchemaSteps();

}  // namespace zelk
