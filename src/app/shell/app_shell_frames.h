#pragma once
// The frames a screen of a normal run sits in: the desktop shell on wide
// windows, the mobile shell on narrow ones. Until those shells are built, a
// plain frame with a top bar stands in for both, with the same inputs.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zelk {

// The desktop shell around `content`, its top bar `topBarHeight` high.
QWidget* buildDesktopShell(QWidget* content, std::function<void()> signOut, int topBarHeight);
// The mobile shell around `content`.
QWidget* buildMobileShell(QWidget* content, std::function<void()> signOut, std::optional<QString> projectId);

}  // namespace zelk
