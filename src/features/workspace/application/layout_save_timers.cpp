/*
 * Supplies the system timer source as the default for delayed layout writes.
 */
#include "features/workspace/application/layout_save_timers.h"

namespace zelk {

TimerSource* systemLayoutSaveTimers(Ref) { return &TimerSource::system(); }

}  // namespace zelk
