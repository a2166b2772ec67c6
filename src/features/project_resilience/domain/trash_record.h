#pragma once
#include "core/time/date_time.h"

#include <QString>

namespace zelk {

// One readable record `trash/<id>.json`: where a trashed file came from and
// where it lies, both package-relative.
struct TrashRecord {
  QString file;
  QString originalPath;
  QString trashPath;
  DateTime deletedAt;

  bool operator==(const TrashRecord&) const = default;
};

}  // namespace zelk
