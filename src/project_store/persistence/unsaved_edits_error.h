#pragma once
#include "core/errors.h"

namespace zelk {

// An editor's final save failed, and the editor could not keep the edit for
// recovery either (the disk refused the journal's write too): quitting now
// loses it. A session's close passes it on as it is.
ZELK_DECLARE_EXCEPTION(UnkeptEditsError, StateError)

}  // namespace zelk
