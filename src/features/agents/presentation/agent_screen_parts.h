#pragma once
// Small pieces the agent screens share.
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace zelk {

enum class ZelkTextRole;

QLabel* agentLabel(const QString& text, ZelkTextRole role, const QString& name = {});
// An auto-raised icon button drawn in the theme's text colour.
QToolButton* agentIconButton(const QString& icon, const QString& tip, const QString& name);
// The app bar with `action` at its right end.
QWidget* agentAppBar(const QString& title, QWidget* action, QWidget* secondAction = nullptr);

}  // namespace zelk
