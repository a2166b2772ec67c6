#pragma once
// What the app shell knows about opening the project its route names.
#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace zelk {

// Nothing is being opened, or the routed project is open, or the route
// names none.
struct ProjectOpenIdle {};

struct ProjectOpening {};

// Locked by a passphrase; the message goes under the passphrase field.
struct ProjectOpenLocked {
  QString projectId;
  std::optional<QString> message;

  // The same project after a refused passphrase.
  static ProjectOpenLocked rejected(const ProjectOpenLocked& locked);
};

struct ProjectOpenFailed {
  std::exception_ptr error;

  // Another session holds the project, or its lock cannot be proven stale.
  bool sessionBusy() const;
  // What the failure page says about the error.
  QString message() const;
};

using ProjectOpenState = std::variant<ProjectOpenIdle, ProjectOpening, ProjectOpenLocked, ProjectOpenFailed>;

// A passphrase lock gives the lock screen; anything else the failure page.
ProjectOpenState projectOpenStateFromError(std::exception_ptr error);

}  // namespace zelk
