#pragma once
// Creates a character from a name: its five rows in one transaction (asset,
// character, default identity profile, a default "Base Mode" and that mode's
// empty identity override), then its folder tree in the open package. A
// failure removes whatever was made and raises the original error.
#include "features/workspace_contract/application/explorer_create_services.h"

#include <QLoggingCategory>

namespace zelk {

class Clock;

// Where a creation's failed clean-up is reported.
Q_DECLARE_LOGGING_CATEGORY(characterCreationLog)

class CreateCharacterService final : public CharacterCreateService {
 public:
  explicit CreateCharacterService(const Clock& clock) : m_clock(clock) {}

  // The name is stored as given, blanks included.
  QString create(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                 const QString& projectId) override;

 private:
  const Clock& m_clock;
};

}  // namespace zelk
