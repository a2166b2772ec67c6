#include "app/zelk_application.h"

#include "core/diagnostics/error_hooks.h"
#include "design_system/zelk_dialog_keys.h"
#include "design_system/zelk_popup_placement.h"

namespace zelk {

ZelkApplication::ZelkApplication(int& argc, char** argv) : QApplication(argc, argv) {
  installDialogKeys(this);
  installPopupPlacement(this);
}

bool ZelkApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportToolkitError(std::current_exception());
    return false;
  }
}

}  // namespace zelk
