/*
 * Shows a centred icon, title and note in place of a module's screen. The constructor builds the
 * labels once and then calls the theme handler, which sets the icon for the first time and runs
 * again on each theme change. The background is painted by the page itself from the current
 * palette.
 */
#include "app/modules/module_stand_in_page.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {
constexpr int kIconSize = 40;
}

ModuleStandInPage::ModuleStandInPage(const QString& id, const QString& title, const QString& icon, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_iconLabel(new QLabel) {
  setObjectName(QStringLiteral("module-stand-in-") + id);
  m_iconLabel->setObjectName(QStringLiteral("module-stand-in-icon"));
  m_iconLabel->setAlignment(Qt::AlignCenter);

  auto* heading = new QLabel(title);
  heading->setObjectName(QStringLiteral("module-stand-in-title"));
  heading->setAlignment(Qt::AlignCenter);
  setTextRole(heading, ZelkTextRole::headlineSmall);

  auto* note = new QLabel(QStringLiteral("This module is not built yet."));
  note->setObjectName(QStringLiteral("module-stand-in-note"));
  note->setAlignment(Qt::AlignCenter);
  note->setWordWrap(true);
  setTextRole(note, ZelkTextRole::bodyMedium);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(0);
  // This stretch and the equal one at the end share the spare height, which keeps the three labels
  // vertically centred.
  layout->addStretch();
  layout->addWidget(m_iconLabel);
  layout->addSpacing(16);
  layout->addWidget(heading);
  layout->addSpacing(8);
  layout->addWidget(note);
  layout->addStretch();

  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &ModuleStandInPage::themeChanged);
  themeChanged();
}

void ModuleStandInPage::themeChanged() {
  // The accent colour goes into the pixmap itself, so a new theme needs a new pixmap; m_icon keeps
  // the name for that.
  m_iconLabel->setPixmap(ZelkIcons::pixmap(m_icon, kIconSize, ZelkThemeContext::palette().accent, devicePixelRatioF()));
  update();
}

void ModuleStandInPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), ZelkThemeContext::palette().background);
}

}  // namespace zelk
