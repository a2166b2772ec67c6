/*
 * Holds the one current theme and pushes it into Qt. apply() stores the theme, then sets style,
 * font, palette and style sheet from it; reset() returns to the unthemed state. Both emit
 * themeChanged() last, so listeners that read palette() or theme() find the new values.
 */
#include "design_system/zelk_theme_context.h"

#include "design_system/zelk_plain_text.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_style_states.h"
#include "design_system/zelk_theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

namespace zelk {

namespace {

ZelkThemeData unthemed() {
  ZelkThemeData theme = ZelkTheme::dark();
  theme.palette.reset();
  return theme;
}

}  // namespace

ZelkThemeContext::ZelkThemeContext() : m_theme(unthemed()) {}

ZelkThemeContext::~ZelkThemeContext() = default;

QString ZelkThemeContext::iconFolder() {
  // Made on first use and kept, so later style sheets use the same folder; an empty path means it
  // could not be created.
  if (!m_icons) m_icons = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zelk-style-XXXXXX"));
  return m_icons->isValid() ? m_icons->path() : QString();
}

ZelkThemeContext& ZelkThemeContext::instance() {
  static ZelkThemeContext context;
  return context;
}

// The reference may point into m_theme, so read it afresh after apply() or reset() rather than
// keeping it.
const ZelkPalette& ZelkThemeContext::palette() {
  const ZelkThemeData& current = instance().m_theme;
  return current.palette ? *current.palette : ZelkTheme::baseDarkPalette();
}

const ZelkThemeData& ZelkThemeContext::theme() { return instance().m_theme; }

void ZelkThemeContext::apply(const ZelkThemeData& theme) {
  m_theme = theme;
  m_applied = true;
  // Without a QApplication, as in a console program, the theme is still stored and announced.
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // Fusion draws every control from the palette, so the parts the style
    // sheet leaves alone (check marks, arrows) follow the theme too.
    if (QApplication::style()->name() != QStringLiteral("fusion")) {
      QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    QApplication::setFont(ZelkTheme::uiFont(theme.textTheme.style(ZelkTextRole::bodyMedium).size));
    ZelkStyleStates::install();
    ZelkPlainText::install();
    QApplication::setPalette(zelkQtPalette(theme));
    application->setStyleSheet(zelkStyleSheet(theme, iconFolder()));
  }
  Q_EMIT themeChanged();
}

// Fusion, the font and the icon folder stay as apply() left them.
void ZelkThemeContext::reset() {
  m_theme = unthemed();
  m_applied = false;
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    application->setStyleSheet(QString());
    QApplication::setPalette(QApplication::style()->standardPalette());
  }
  Q_EMIT themeChanged();
}

}  // namespace zelk
