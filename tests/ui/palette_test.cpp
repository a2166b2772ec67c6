/*
 * Pins the design system's colours to literal values and checks how themes, the style sheet and
 * the application palette are derived from them. The palette tables are compared as lists of hex
 * text, while the theme tests build a theme for a variant and hold its parts against the palette
 * it carries. Most tests only build values; the last one works on the shared theme context, so it
 * resets that context before its first check and again at its end.
 */
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_accent.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"

#include <QApplication>

namespace zelk {
namespace {

// HexRgb gives "#rrggbb", so this yields "7C3AED" for the purple accent. The alpha is dropped: a
// translucent colour would compare equal here, which is why opacity has a check of its own below.
QString hex(const QColor& color) { return color.name(QColor::HexRgb).toUpper().mid(1); }

// Each palette as "role=RRGGBB" lines, so a mismatch names its role.
QStringList describe(const ZelkPalette& palette, const QStringList& roles) {
  QStringList lines;
  for (int i = 0; i < ZelkPalette::kRoleCount; ++i) {
    const QString role = QString::fromLatin1(ZelkPalette::roleNames()[static_cast<std::size_t>(i)]);
    // An empty filter lets every role through. The lines come out in the palette's role order, not
    // in the order of the filter, so a caller's list has to follow the palette's order to match
    // expected().
    if (roles.isEmpty() || roles.contains(role)) lines << role + QLatin1Char('=') + hex(palette.role(i));
  }
  return lines;
}

QStringList expected(const QStringList& roles, const QStringList& values) {
  QStringList lines;
  // Roles and values are paired by position. There must be at least one value for each role, since
  // the index runs over the roles; a surplus value would go unnoticed.
  for (qsizetype i = 0; i < roles.size(); ++i) lines << roles[i] + QLatin1Char('=') + values[i];
  return lines;
}

// Has to repeat roleNames() in the same order, because the unfiltered describe() walks the palette
// by index. A role added to the palette makes that list longer and fails the comparison until it
// is entered here with its colours.
const QStringList kAllRoles = {
    "background",   "canvas",    "surface",     "surfaceRaised", "surfaceHigh",   "panel",
    "surfaceAlt",   "borderStrong", "border",   "divider",       "accent",        "accentBright",
    "accentDeep",   "secondary", "textPrimary", "textSecondary", "textMuted",     "textDisabled",
    "success",      "warning",   "danger",      "info"};

TEST(ZelkPalettes, BasePalettesHoldTheDesignedColours) {
  EXPECT_EQ(describe(darkPalette(ZelkThemeVariant::zelkPurple), {}),
            expected(kAllRoles, {"090A0F", "0E1017", "12141D", "171A25", "1D2030", "10121A", "151823", "6B6D76",
                                 "1D202C", "202330", "7C3AED", "A78BFA", "6D3DEB", "6366F1", "F5F5F7", "B7BBC8",
                                 "84899A", "505466", "31C48D", "F4B740", "F05252", "3F83F8"}));
  EXPECT_EQ(describe(lightPalette(ZelkThemeVariant::zelkPurple), {}),
            expected(kAllRoles, {"F6F7FB", "EDEFF6", "FFFFFF", "F1F2F8", "E7E9F2", "F8F9FC", "F0F1F7", "82838B",
                                 "E3E5EE", "E6E8F0", "7C3AED", "8B5CF6", "6D3DEB", "6366F1", "171923", "4A4E60",
                                 "646776", "B4B8C6", "0E9F6E", "C27803", "E02424", "1A56DB"}));
  // The base palettes equal the purple pair, so the tests below that start from the base palettes
  // can rely on the hex values listed above.
  EXPECT_EQ(ZelkTheme::baseDarkPalette(), darkPalette(ZelkThemeVariant::zelkPurple));
  EXPECT_EQ(ZelkTheme::baseLightPalette(), lightPalette(ZelkThemeVariant::zelkPurple));
}

TEST(ZelkPalettes, AccentVariantsHoldTheirTellingColours) {
  // A subset in the palette's own order, as describe() needs it.
  const QStringList roles = {"background", "surface", "accent", "accentBright", "accentDeep", "secondary",
                             "textPrimary"};
  struct Case {
    ZelkThemeVariant variant;
    QStringList light;
    QStringList dark;
  };
  // In these five variants accentBright is the step away from the page: darker than the accent in
  // the light row and lighter in the dark one. For ink that is 4B4F63 to 3A3D4E, and 9A9FB8 to
  // C0C4D6.
  const Case cases[] = {
      {ZelkThemeVariant::ink,
       {"F7F7F8", "FFFFFF", "4B4F63", "3A3D4E", "33364A", "5C6075", "1A1B1F"},
       {"0C0C0E", "151519", "9A9FB8", "C0C4D6", "7C8199", "8E93AC", "F2F2F4"}},
      {ZelkThemeVariant::ember,
       {"FBF6F1", "FFFDFB", "B85C22", "9E4A16", "8F430F", "C96A2C", "241A12"},
       {"0F0B08", "1A120D", "F08A4B", "F7A976", "D9703A", "E2793B", "F7F1EA"}},
      {ZelkThemeVariant::sage,
       {"F4F8F4", "FCFEFC", "3E7D54", "2F6641", "2A5C39", "4E8C62", "16211A"},
       {"0A0F0C", "121A15", "7FB692", "9FCDAE", "669C7A", "6FA983", "EFF5F0"}},
      {ZelkThemeVariant::rose,
       {"FBF4F7", "FFFBFC", "B04873", "98375E", "8A3054", "C15B84", "23161C"},
       {"100A0D", "1C1217", "E38FB2", "EDB0C9", "D4759B", "D87FA6", "F8EFF3"}},
      {ZelkThemeVariant::ocean,
       {"F3F7FB", "FBFDFE", "2563A8", "1D5290", "1A4A83", "2E72B5", "131C24"},
       {"080D12", "101823", "64A8E8", "8CC2F2", "4C8FD4", "5599DD", "EDF3F9"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(lightPalette(c.variant), roles), expected(roles, c.light)) << toString(c.variant).toStdString();
    EXPECT_EQ(describe(darkPalette(c.variant), roles), expected(roles, c.dark)) << toString(c.variant).toStdString();
  }
}

TEST(ZelkPalettes, StatusColoursAndContrastHoldInEveryPalette) {
  for (ZelkThemeVariant variant : kZelkThemeVariants) {
    const std::string label = toString(variant).toStdString();
    const ZelkPalette& light = lightPalette(variant);
    const ZelkPalette& dark = darkPalette(variant);
    EXPECT_EQ(QStringList({hex(light.success), hex(light.warning), hex(light.danger), hex(light.info)}),
              QStringList({"0E9F6E", "C27803", "E02424", "1A56DB"}))
        << label;
    EXPECT_EQ(QStringList({hex(dark.success), hex(dark.warning), hex(dark.danger), hex(dark.info)}),
              QStringList({"31C48D", "F4B740", "F05252", "3F83F8"}))
        << label;
    // The shades we chose keep their order: raised surfaces step away from
    // the page, muted text stays readable on it.
    for (const ZelkPalette* palette : {&light, &dark}) {
      // Told apart by address, which works because light and dark are references and the loop
      // holds pointers to those same objects.
      const bool isDark = palette == &dark;
      // Means "further from the page", so the comparison turns round with the mode. For purple,
      // surfaceRaised against background is about 30 over 12 in the dark palette and about 244
      // under 248 in the light one.
      const auto lighter = [isDark](const QColor& a, const QColor& b) {
        return isDark ? a.lightness() > b.lightness() : a.lightness() < b.lightness();
      };
      EXPECT_TRUE(lighter(palette->surfaceRaised, palette->background)) << label;
      EXPECT_TRUE(lighter(palette->surfaceHigh, palette->surfaceRaised)) << label;
      EXPECT_TRUE(lighter(palette->border, palette->surface)) << label;
      // The absolute difference serves both modes, as the text is lighter than a dark page and
      // darker than a light one. For purple the gap is about 131 dark and 139 light.
      EXPECT_GT(std::abs(palette->textMuted.lightness() - palette->background.lightness()), 90) << label;
      // hex() cannot show a translucent colour, so this is where one would be caught.
      for (int i = 0; i < ZelkPalette::kRoleCount; ++i) EXPECT_EQ(palette->role(i).alpha(), 255) << label;
    }
  }
}

TEST(ZelkPalettes, ForegroundOnAccentFollowsLuminance) {
  struct Case {
    QColor color;
    QColor expected;
  };
  // QColor ignores the alpha byte of a plain RGB number, so these are opaque. By sRGB relative
  // luminance the grey 0x757575 comes to about 0.178 and 0x767676 to about 0.181, one on each side
  // of the threshold.
  const Case cases[] = {
      {QColor(0x7C3AED), Qt::white}, {QColor(0x9A9FB8), Qt::black}, {QColor(0x64A8E8), Qt::black},
      {QColor(0x2563A8), Qt::white}, {QColor(0xF08A4B), Qt::black},
      // The light ember accent sits just above the threshold (0.1796).
      {QColor(0xB85C22), Qt::black},
      // Around the 0.179 threshold: 0x757575 lies just below it, 0x767676 above.
      {QColor(0x747474), Qt::white}, {QColor(0x757575), Qt::white}, {QColor(0x767676), Qt::black},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(onAccentForeground(c.color), c.expected) << hex(c.color).toStdString();
  }
  // Both answers agree with the table's rows for these palettes' accents: 7C3AED takes white and
  // 9A9FB8 takes black.
  EXPECT_EQ(focusRingInner(ZelkTheme::baseDarkPalette()), QColor(Qt::white));
  EXPECT_EQ(focusRingInner(darkPalette(ZelkThemeVariant::ink)), QColor(Qt::black));
}

TEST(ZelkPalettes, InterpolationBlendsEveryRole) {
  const ZelkPalette& a = ZelkTheme::baseDarkPalette();
  const ZelkPalette& b = ZelkTheme::baseLightPalette();
  // The ends must be exact, with no rounding drift, and a null partner leaves the palette as it
  // was.
  EXPECT_EQ(a.lerp(b, 0), a);
  EXPECT_EQ(a.lerp(b, 1), b);
  EXPECT_EQ(a.lerp(nullptr, 0.5), a);
  const ZelkPalette middle = a.lerp(b, 0.5);
  // By channel: (9 + 246) / 2 = 127.5 gives 0x80, (10 + 247) / 2 = 128.5 gives 0x81, and (15 +
  // 251) / 2 = 133 is 0x85. Halves therefore round up.
  EXPECT_EQ(hex(middle.background), QStringLiteral("808185"));  // half-way between 090A0F and F6F7FB
  // Both palettes share this accent, so blending must not shift it.
  EXPECT_EQ(hex(middle.accent), QStringLiteral("7C3AED"));
}

TEST(ZelkThemes, AccentsNameTheirVariantsAndLabels) {
  EXPECT_EQ(kZelkThemeAccents.size(), kZelkThemeVariants.size());
  const QStringList labels = {"Zelk Purple", "Ink", "Ember", "Sage", "Rose", "Ocean"};
  // Accents, variants and labels are matched by index. A new accent needs its variant at the same
  // position and a label in the list above, which would otherwise be read past its end.
  for (std::size_t i = 0; i < kZelkThemeAccents.size(); ++i) {
    const ZelkThemeAccent accent = kZelkThemeAccents[i];
    EXPECT_EQ(variant(accent), kZelkThemeVariants[i]);
    EXPECT_EQ(displayLabel(accent), labels[static_cast<qsizetype>(i)]);
    EXPECT_EQ(zelkThemeAccentFromName(name(accent)), accent);
  }
  EXPECT_EQ(toString(ZelkThemeAccent::ocean), QStringLiteral("ZelkThemeAccent.ocean"));
  EXPECT_EQ(toString(ZelkThemeVariant::zelkPurple), QStringLiteral("ZelkThemeVariant.zelkPurple"));
}

TEST(ZelkThemes, LightAndDarkThemesDeriveFromThePalette) {
  const ZelkThemeData light = lightTheme(ZelkThemeVariant::ocean);
  const ZelkThemeData dark = darkTheme(ZelkThemeVariant::ocean);
  EXPECT_FALSE(light.isDark());
  EXPECT_TRUE(dark.isDark());
  // An empty palette would not equal a real one, so these two lines also check that the theme
  // carries a palette, which the later dereferences depend on.
  EXPECT_EQ(light.palette, lightPalette(ZelkThemeVariant::ocean));
  EXPECT_EQ(dark.palette, darkPalette(ZelkThemeVariant::ocean));
  EXPECT_EQ(hex(light.colorScheme.primary), QStringLiteral("2563A8"));
  EXPECT_EQ(light.colorScheme.onPrimary, QColor(Qt::white));
  EXPECT_EQ(dark.colorScheme.onPrimary, QColor(Qt::black));
  // The dark scheme's background is a fixed grey and not the page colour of the ocean palette,
  // which is 080D12.
  EXPECT_EQ(hex(dark.colorScheme.background), QStringLiteral("121212"));
  EXPECT_EQ(light.colorScheme.outline(), QColor(Qt::black));
  EXPECT_EQ(dark.colorScheme.outline(), QColor(Qt::white));
  EXPECT_EQ(hex(light.scaffoldBackground), QStringLiteral("F3F7FB"));
  EXPECT_EQ(light.input.radius, 8);
  EXPECT_EQ(light.input.focusedBorder, light.palette->accent);
  EXPECT_EQ(light.tooltip.radius, 6);
  EXPECT_EQ(light.snackBar.width, 340);
  EXPECT_EQ(light.scrollbar.thickness, 6);

  // The light theme uses the designed type scale; the dark one keeps the
  // standard scale's sizes and colour with the designed weights.
  const ZelkTextTheme designed = ZelkTheme::textThemeFrom(*light.palette);
  EXPECT_EQ(light.textTheme, designed);
  ZelkTextTheme standard = ZelkTheme::defaultTextTheme(dark.palette->textPrimary);
  // Weights are copied by index, so both scales must list their text roles in the same order.
  for (std::size_t i = 0; i < standard.styles.size(); ++i) standard.styles[i].weight = designed.styles[i].weight;
  EXPECT_EQ(dark.textTheme, standard);
  const ZelkTextStyle& display = designed.style(ZelkTextRole::displayLarge);
  EXPECT_EQ(std::tuple(display.size, display.weight, display.height), std::tuple(32, 700, std::optional(1.2)));
  EXPECT_EQ(designed.style(ZelkTextRole::bodyMedium).color, light.palette->textSecondary);
  EXPECT_EQ(designed.style(ZelkTextRole::labelSmall).size, 11);
}

TEST(ZelkThemes, StyleSheetResolvesEveryValue) {
  for (const ZelkThemeData& theme : {ZelkTheme::light(), ZelkTheme::dark(), darkTheme(ZelkThemeVariant::ember)}) {
    const QString sheet = zelkStyleSheet(theme);
    EXPECT_FALSE(sheet.contains(QLatin1Char('@'))) << sheet.toStdString();
    // The search is case-sensitive: the sheet has to write its colours in upper case, as hex()
    // does.
    EXPECT_TRUE(sheet.contains(QStringLiteral("border-color: #") + hex(theme.palette->accent) + QLatin1Char(';')));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QLabel[zelkText=\"titleLarge\"] { font-size: %1px;")
                                   .arg(theme.textTheme.style(ZelkTextRole::titleLarge).size)));
    const QPalette palette = zelkQtPalette(theme);
    EXPECT_EQ(palette.color(QPalette::Window), theme.palette->background);
    EXPECT_EQ(palette.color(QPalette::Highlight), theme.palette->accent);
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), theme.palette->textDisabled);
  }
}

TEST(ZelkThemeContext, WithoutAThemePaletteIsTheBaseDarkOne) {
  ZelkThemeContext& context = ZelkThemeContext::instance();
  // The context outlives a single test, so a theme left by an earlier one must go first.
  context.reset();
  EXPECT_FALSE(context.hasTheme());
  EXPECT_EQ(ZelkThemeContext::palette(), ZelkTheme::baseDarkPalette());

  // A theme that carries no palette of its own gives the base dark one too.
  ZelkThemeData foreign = ZelkTheme::light();
  // The light theme stays in place otherwise; only its palette is emptied, so the fallback is dark
  // even for a light theme.
  foreign.palette.reset();
  context.apply(foreign);
  EXPECT_EQ(ZelkThemeContext::palette(), ZelkTheme::baseDarkPalette());

  context.apply(lightTheme(ZelkThemeVariant::rose));
  EXPECT_EQ(ZelkThemeContext::palette(), lightPalette(ZelkThemeVariant::rose));
  // Applying a theme also changes the application's own palette, not just what the context
  // answers.
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), lightPalette(ZelkThemeVariant::rose).background);
  context.reset();
}

}  // namespace
}  // namespace zelk
