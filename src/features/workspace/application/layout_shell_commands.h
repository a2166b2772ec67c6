#pragma once
// Commands to the workspace layout (focus a pane, open the preset menu),
// sent by the desktop shell's shortcuts. Each send is a new object, so a
// repeated command reaches listeners again.
#include "core/state/notifier.h"

#include <QString>

#include <memory>

namespace zelk {

enum class LayoutShellCommandKind { focusExplorer, focusWorkspace, focusInspector, openLayoutMenu };

// "LayoutShellCommandKind.focusExplorer" and so on.
QString toString(LayoutShellCommandKind kind);

// Two commands of one kind are still two commands: there is no equality.
struct LayoutShellCommand {
  LayoutShellCommandKind kind;
};

class LayoutShellCommands final : public Notifier<std::shared_ptr<const LayoutShellCommand>> {
 public:
  std::shared_ptr<const LayoutShellCommand> build() override { return nullptr; }
  // Every send reaches the listeners of that moment, a repeat as well.
  void send(LayoutShellCommandKind kind) {
    setState(std::make_shared<const LayoutShellCommand>(LayoutShellCommand{kind}));
  }
};

inline const NotifierProvider<LayoutShellCommands> layoutShellCommandsProvider{"layoutShellCommandsProvider"};

}  // namespace zelk
