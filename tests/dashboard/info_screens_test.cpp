// The fixed information screens: the shortcut list, buttons that cannot be
// pressed yet, rows that react to nothing, and the welcome in both languages.
#include "features/settings/presentation/about_screen.h"
#include "features/settings/presentation/keyboard_navigation_screen.h"
#include "features/settings/presentation/optional_tour_screen.h"
#include "features/settings/presentation/settings_list_tile.h"
#include "features/settings/presentation/update_screen.h"
#include "features/settings/presentation/welcome_screen.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Matches on isEnabled(), which is also false when an ancestor is disabled and does not depend on
// the widget being shown, so the tests never call show(). Texts come in the order findChildren
// walks the child tree; the callers compare whole lists, so a reordered, missing or extra button
// fails them.
QStringList buttonTexts(const QWidget& screen, bool enabled) {
  QStringList out;
  for (QPushButton* button : screen.findChildren<QPushButton*>()) {
    if (button->isEnabled() == enabled) out << button->text();
  }
  return out;
}

TEST(InfoScreens, KeyboardScreenListsTheElevenShortcutsInOrder) {
  KeyboardNavigationScreen screen;
  QStringList rows;
  for (QWidget* row : screen.findChildren<QWidget*>(QStringLiteral("shortcut-row"))) {
    // The key is read from the accessible name and not from drawn text, so the key widget need not
    // be a label; a row reads like "Tab = Move focus".
    rows << row->findChild<QWidget*>(QStringLiteral("shortcut-key"))->accessibleName() + QStringLiteral(" = ") +
                row->findChild<QLabel*>(QStringLiteral("shortcut-description"))->text();
  }
  EXPECT_EQ(rows, QStringList({"Tab = Move focus", "Shift+Tab = Move focus back", "Enter = Activate",
                               "Escape = Close / Cancel", "Arrow Keys = Navigate", "Ctrl+S = Save", "Ctrl+Z = Undo",
                               "Ctrl+W = Close tab", "Ctrl+Shift+W = Close other tabs",
                               "Ctrl+1 / 2 / 3 = Focus Explorer / Workspace / Inspector",
                               "Ctrl+Shift+L = Layout presets"}));
}

TEST(InfoScreens, ActionsThatDoNothingYetCannotBePressed) {
  OptionalTourScreen tour;
  UpdateScreen update;
  // A fixed locale keeps the expected English texts independent of the machine's language.
  WelcomeScreen welcome(QLocale(QLocale::English));
  AboutScreen about;
  EXPECT_EQ(buttonTexts(tour, false), QStringList{"Start Tour"});
  EXPECT_EQ(buttonTexts(update, false), QStringList({"Later", "Download"}));
  EXPECT_EQ(buttonTexts(welcome, false), QStringList({"Create Project", "Open Project", "Explore Demo"}));
  // The casts give the braced list one element type, without which the loop would not compile.
  for (const QWidget* screen : {static_cast<QWidget*>(&tour), static_cast<QWidget*>(&update),
                                static_cast<QWidget*>(&welcome)}) {
    // The lists above hold only disabled buttons and would still match if a screen gained an
    // enabled one; this check catches that.
    EXPECT_TRUE(buttonTexts(*screen, true).isEmpty()) << screen->objectName().toStdString();
  }
  QStringList rows;
  for (const QWidget* screen : {static_cast<QWidget*>(&about), static_cast<QWidget*>(&tour)}) {
    // Titles from both screens gather in one list, the about screen's before the tour's, so the
    // expected order below depends on the order of this loop.
    for (SettingsListTile* tile : screen->findChildren<SettingsListTile*>()) {
      EXPECT_FALSE(tile->isTappable()) << tile->titleLabel()->text().toStdString();
      rows << tile->titleLabel()->text();
    }
  }
  EXPECT_EQ(rows, QStringList({"Licenses", "Privacy", "Open Source Notices", "Check for Updates", "Dashboard",
                               "Projects", "Character", "AI Studio", "Publish"}));
}

TEST(InfoScreens, WelcomeSpeaksTheLanguageOfTheLocale) {
  struct Case {
    QLocale locale;
    QStringList texts;
  };
  const std::vector<Case> cases = {
      {QLocale(QLocale::English), {"Welcome to Zelk Talvenor Studio", "Create Project", "Open Project", "Explore Demo"}},
      {QLocale(QLocale::Indonesian),
       {"Selamat datang di Zelk Talvenor Studio", "Buat Proyek", "Buka Proyek", "Jelajahi Demo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    WelcomeScreen screen(c.locale);
    QStringList texts{screen.findChild<QLabel*>(QStringLiteral("welcome-title"))->text()};
    // Only disabled buttons are collected, so a button enabled in either language would drop out
    // of the list and fail the comparison as well.
    texts << buttonTexts(screen, false);
    EXPECT_EQ(texts, c.texts);
  }
}

}  // namespace
}  // namespace zelk
