/*
 * Each function here builds one styled widget under the parent passed in and hands back a raw
 * pointer. The Qt parent owns the widget, so a caller that passes null must take ownership itself.
 */
#include "features/workspace/presentation/workspace_centre_parts.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QLabel>
#include <QPushButton>

namespace zelk {

QWidget* centreIcon(const QString& icon, int size, QWidget* parent) {
  auto* view = new ZelkIconView(icon, size, [](const ZelkPalette& palette) { return palette.accent; }, parent);
  view->setFixedSize(size, size);
  return view;
}

QLabel* centreTitle(const QString& text, const QString& objectName, QWidget* parent) {
  auto* title = new QLabel(text, parent);
  title->setObjectName(objectName);
  title->setAlignment(Qt::AlignCenter);
  setTextRole(title, ZelkTextRole::titleLarge);
  return title;
}

QLabel* centreHint(const QString& text, QWidget* parent) {
  auto* hint = new QLabel(text, parent);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  setFieldHint(hint);
  return hint;
}

QPushButton* outlinedButton(const QString& text, const QString& icon, const QString& objectName,
                            std::function<void()> onPressed, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  // Inside a dialog an auto-default button could be pressed by Enter; this one reacts only when it
  // is pressed itself.
  button->setAutoDefault(false);
  // The connection below keeps this lambda after the function has returned, so it copies the
  // pointer and the icon name. The icon is made in one fixed colour and has to be made again for a
  // new palette.
  const auto tint = [button, icon] {
    button->setIcon(ZelkIcons::icon(icon, ZelkThemeContext::palette().textPrimary, 18));
  };
  tint();
  // With the button as context the connection ends when the button is destroyed, so tint cannot
  // run on a dead pointer.
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, button, tint);
  QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  return button;
}

}  // namespace zelk
