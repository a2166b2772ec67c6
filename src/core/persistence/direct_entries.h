#pragma once
// The direct entries of a folder as the recovery scans need them: links are
// not followed, so a link to a folder is neither a folder nor a file here.
#include <QString>

#include <vector>

namespace zelk {

struct DirectEntry {
  enum class Kind { folder, file, other };
  QString name;
  QString path;
  Kind kind = Kind::other;
};

// In listing order. A folder that cannot be listed raises a
// FileSystemException.
std::vector<DirectEntry> listDirectEntries(const QString& folder);

}  // namespace zelk
