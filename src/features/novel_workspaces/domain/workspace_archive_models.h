#pragma once
// What the export and import of a novel workspace archive take and give, as
// the story workspace asks for them.
#include <QString>

#include <memory>
#include <optional>

namespace zelk {

// How the archive carries the novel's linked characters.
enum class WorkspaceCharacterRepresentation { referenceManifest, embeddedSnapshot, fork };

// What an import does with a novel that exists already.
enum class WorkspaceImportCollisionChoice { fail, skip, adoptExistingLinks };

struct WorkspaceExportOptions {
  WorkspaceCharacterRepresentation representation = WorkspaceCharacterRepresentation::referenceManifest;
};

struct WorkspaceImportOptions {
  WorkspaceImportCollisionChoice collision = WorkspaceImportCollisionChoice::fail;
};

struct WorkspaceRestoreResult {
  int restoredLinks = 0;
  // The novel exists and the choice was to skip: nothing was done.
  bool skipped = false;
};

// An archive read and checked before the user chooses how to import it.
class WorkspaceArchivePreflight {
 public:
  virtual ~WorkspaceArchivePreflight() = default;
  // The file that was read.
  virtual QString sourcePath() const = 0;
  // The manifest's "characterRepresentation", none when it is not declared.
  virtual std::optional<QString> characterRepresentation() const = 0;
};

}  // namespace zelk
