#pragma once
#include <QString>

namespace zelk {

// The per-user folders the program stores its files in. Tests use a version
// rooted in a temporary folder.
class WellKnownFolders {
 public:
  virtual ~WellKnownFolders() = default;
  virtual QString applicationSupport() const = 0;
  virtual QString documents() const = 0;
  virtual QString temporary() const = 0;
};

class StandardWellKnownFolders final : public WellKnownFolders {
 public:
  QString applicationSupport() const override;
  QString documents() const override;
  QString temporary() const override;
};

}  // namespace zelk
