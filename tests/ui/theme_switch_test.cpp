#include "core/platform/system_appearance.h"
#include "core/theme/app_theme_applier.h"
#include "core/theme/theme_accent_controller.h"
#include "core/theme/theme_controller.h"
#include "core/theme/user_preferences_theme_preference_store.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "support/fake_preferences.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zelk {
namespace {

using testing::near;

class FakeSystemAppearance final : public SystemAppearance {
 public:
  bool prefersDark() const override { return dark; }
  void set(bool value) {
    dark = value;
    Q_EMIT changed();
  }
  bool dark = false;
};

TEST(AppTheme, ModeAndAccentPickTheTheme) {
  struct Case {
    std::optional<AppThemeMode> mode;
    std::optional<ZelkThemeAccent> accent;
    bool systemDark;
    bool dark;
    ZelkThemeVariant variant;
  };
  const Case cases[] = {
      // Still loading or failed: follow the system with the default accent.
      {std::nullopt, std::nullopt, false, false, ZelkThemeVariant::zelkPurple},
      {std::nullopt, std::nullopt, true, true, ZelkThemeVariant::zelkPurple},
      {AppThemeMode::system, ZelkThemeAccent::sage, true, true, ZelkThemeVariant::sage},
      {AppThemeMode::light, ZelkThemeAccent::ocean, true, false, ZelkThemeVariant::ocean},
      {AppThemeMode::dark, ZelkThemeAccent::ember, false, true, ZelkThemeVariant::ember},
  };
  for (const Case& c : cases) {
    const ZelkThemeData theme = resolveAppTheme(c.mode, c.accent, c.systemDark);
    EXPECT_EQ(theme.isDark(), c.dark);
    EXPECT_EQ(theme.palette, c.dark ? darkPalette(c.variant) : lightPalette(c.variant));
  }
}

TEST(AppTheme, SwitchingAtRunTimeRestylesAnOpenWindow) {
  testing::FakePreferences preferences;
  preferences.values.insert(QStringLiteral("appearance.theme_mode"), QStringLiteral("light"));
  UserPreferencesThemePreferenceStore store(preferences);
  ThemeController mode(store);
  ThemeAccentController accent(store);
  FakeSystemAppearance system;
  AppThemeApplier applier(mode, accent, system);

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit;
  auto* card = new ZelkCard(new QLabel(QStringLiteral("Card")));
  auto* button = new ZelkButton(QStringLiteral("Go"), [] {});
  button->setFixedWidth(120);
  layout->addWidget(field);
  layout->addWidget(card);
  layout->addWidget(button);
  window.resize(320, 200);
  window.show();

  const auto expectLook = [&](const ZelkPalette& palette, const char* label) {
    const QImage image = window.grab().toImage();
    const auto at = [&](QWidget* widget, QPoint point) {
      return image.pixelColor(widget->mapTo(&window, point));
    };
    EXPECT_TRUE(near(image.pixelColor(2, 2), palette.background)) << label;
    EXPECT_TRUE(near(at(field, QPoint(field->width() - 8, field->height() / 2)), palette.surfaceRaised)) << label;
    EXPECT_TRUE(near(at(card, QPoint(card->width() - 6, card->height() / 2)), palette.surface)) << label;
    EXPECT_TRUE(near(at(button, QPoint(4, button->height() / 2)), palette.accent)) << label;
  };
  expectLook(lightPalette(ZelkThemeVariant::zelkPurple), "light");
  mode.setMode(AppThemeMode::dark);
  expectLook(darkPalette(ZelkThemeVariant::zelkPurple), "dark");
  accent.setAccent(ZelkThemeAccent::ocean);
  expectLook(darkPalette(ZelkThemeVariant::ocean), "dark ocean");
  mode.setMode(AppThemeMode::system);
  expectLook(lightPalette(ZelkThemeVariant::ocean), "system light");
  system.set(true);
  expectLook(darkPalette(ZelkThemeVariant::ocean), "system dark");
  ZelkThemeContext::instance().reset();
}

}  // namespace
}  // namespace zelk
