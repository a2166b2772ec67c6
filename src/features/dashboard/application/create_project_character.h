#pragma once
// Adds a character to the open project (its asset row and its character row,
// in one transaction) and selects it.
#include <QString>

namespace zelk {

class ProjectSession;
class ProviderContainer;

// The new character's id. Throws ArgumentError for a blank name; database
// errors reach the caller and leave nothing behind.
QString createProjectCharacter(ProviderContainer& providers, ProjectSession& session, const QString& name);

}  // namespace zelk
