#pragma once
// What the start tells of the kept-edits records it finds: the edits kept
// when the app ended without saving them, and apart from them the texts
// that kept edits replaced, which are only held for the user. Empty when
// the records hold nothing.
#include "project_store/persistence/kept_edits.h"

#include <QString>

#include <vector>

namespace zelk {

QString keptEditsStartNotice(const std::vector<KeptEditsRecord>& records);

}  // namespace zelk
