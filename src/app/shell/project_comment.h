#pragma once
#include "core/time/date_time.h"

#include <QString>

namespace zelk {

struct ProjectComment {
  QString id;
  QString author;
  QString text;
  DateTime createdAt;  // UTC

  bool operator==(const ProjectComment&) const = default;
};

}  // namespace zelk
