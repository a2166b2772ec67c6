#pragma once
// Commands to the workspace layout (focus a pane, open the preset menu),
// sent by the desktop shell's shortcuts. Each send is a new object, so a
// repeated command reaches listeners again.
#include "core/state/notifier.h"

#include <memory>

namespace zelk {

enum class LayoutShellCommandKind { focusExplorer, focusWorkspace, focusInspector, openLayoutMenu };

struct LayoutShellCommand {
  LayoutShellCommandKind kind;
};

class LayoutShellCommands final : public Notifier<std::shared_ptr<const LayoutShellCommand>> {
 public:
  std::shared_ptr<const LayoutShellCommand> build() override { return nullptr; }
  void send(LayoutShellCommandKind kind) {
    setState(std::make_shared<const LayoutShellCommand>(LayoutShellCommand{kind}));
  }
};

inline const NotifierProvider<LayoutShellCommands> layoutShellCommandsProvider{"layoutShellCommandsProvider"};

}  // namespace zelk
