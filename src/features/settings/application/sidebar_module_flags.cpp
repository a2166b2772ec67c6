#include "features/settings/application/sidebar_module_flags.h"

namespace zelk {

QCoro::Task<SidebarModuleFlags> loadSidebarModuleFlags(Ref, QString) { co_return SidebarModuleFlags{}; }

}  // namespace zelk
