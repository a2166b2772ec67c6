/*
 * Turns a command kind into qualified text: a switch picks the bare name and the enum's name goes
 * in front.
 */
#include "features/workspace/application/layout_shell_commands.h"

namespace zelk {

QString toString(LayoutShellCommandKind kind) {
  // Stays empty for a value outside the enum, leaving only the prefix.
  const char* name = "";
  switch (kind) {
    case LayoutShellCommandKind::focusExplorer: name = "focusExplorer"; break;
    case LayoutShellCommandKind::focusWorkspace: name = "focusWorkspace"; break;
    case LayoutShellCommandKind::focusInspector: name = "focusInspector"; break;
    case LayoutShellCommandKind::openLayoutMenu: name = "openLayoutMenu"; break;
  }
  return QStringLiteral("LayoutShellCommandKind.") + QLatin1String(name);
}

}  // namespace zelk
