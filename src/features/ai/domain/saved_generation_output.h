#pragma once
#include <QString>

namespace zelk {

// One output as the output store wrote it: id "<jobId>-<position>", the path
// relative to the package with forward slashes.
struct SavedGenerationOutput {
  QString id;
  QString jobId;
  QString outputType;
  QString localPath;
  QString mimeType;

  bool operator==(const SavedGenerationOutput&) const = default;
};

}  // namespace zelk
