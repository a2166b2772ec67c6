#pragma once
// What one card of the library shows for a reference, worked out once when
// the list is set (the file's existence included), so painting never asks
// the disk.
#include "database/project/models/reference_model.h"

#include <QString>

namespace zelk {

struct ReferenceCard {
  static constexpr int kHeight = 250;

  enum class Picture { file, placeholder };

  Picture picture = Picture::placeholder;
  // "★ PRIMARY" for a primary reference, else empty.
  QString primaryMark;
  QString name;
  // The type's stored name, " • Priority " and the priority.
  QString typeLine;
  bool offersSetPrimary = false;
  // "Reference file missing" for a path (not a web address) with no file.
  QString missingLine;

  // `fileExists` is asked only for a location that is not a web address.
  static ReferenceCard of(const ReferenceModel& reference, bool fileExists, bool canSetPrimary);
};

}  // namespace zelk
