#pragma once
#include "core/time/date_time.h"

#include <QString>

namespace zelk {

// A comment kept in memory by the page that shows it; apart from the stored
// comment rows of the project database.
struct ProjectComment {
  QString id;
  QString author;
  QString body;
  DateTime createdAt;  // UTC

  bool operator==(const ProjectComment&) const = default;
};

}  // namespace zelk
