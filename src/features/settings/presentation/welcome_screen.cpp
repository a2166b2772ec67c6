/*
 * Builds the start page as one column: an icon, a title and three buttons between two equal
 * stretches, which keep the group centred vertically. The texts are taken from the given locale
 * once, in the constructor, so another language needs a new screen.
 */
#include "features/settings/presentation/welcome_screen.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "features/settings/presentation/info_screen_parts.h"
#include "l10n/app_localizations.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kButtonWidth = 260;

}  // namespace

WelcomeScreen::WelcomeScreen(const QLocale& locale, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("WelcomeScreen"));
  const AppLocalizations texts(locale);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addStretch();
  column->addWidget(new ZelkIconView(QStringLiteral("auto_awesome"), 56, [](const ZelkPalette& p) { return p.accent; }),
                    0, Qt::AlignHCenter);
  // Added to the column's own spacing of 12, which puts 16 between icon and title; the 12 after
  // the title makes 24 before the first button.
  column->addSpacing(4);
  QLabel* title = infoText(texts.welcomeTitle(), ZelkTextRole::headlineMedium, QStringLiteral("welcome-title"));
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  column->addSpacing(12);
  const std::pair<QString, QString> buttons[] = {{texts.createProject(), QStringLiteral("filled")},
                                                 {texts.openProject(), QString()},
                                                 {texts.exploreDemo(), QStringLiteral("text")}};
  for (const auto& [label, variant] : buttons) {
    auto* button = new QPushButton(label);
    // All three buttons share this name, so a lookup has to tell them apart by text or order.
    button->setObjectName(QStringLiteral("welcome-button"));
    setButtonVariant(button, variant);
    // The same width for each button, whatever the length of its translated label.
    button->setFixedWidth(kButtonWidth);
    button->setEnabled(false);
    column->addWidget(button, 0, Qt::AlignHCenter);
  }
  column->addStretch();
}

}  // namespace zelk
