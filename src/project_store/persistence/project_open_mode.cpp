/*
 * Gives each open mode its fixed text, with a mode other than readOnly reading as read-write.
 */
#include "project_store/persistence/project_open_mode.h"

namespace zelk {

QString projectOpenModeText(ProjectOpenMode mode) {
  return mode == ProjectOpenMode::readOnly ? QStringLiteral("ProjectOpenMode.readOnly")
                                           : QStringLiteral("ProjectOpenMode.readWrite");
}

}  // namespace zelk
