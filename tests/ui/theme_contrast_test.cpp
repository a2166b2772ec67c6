// Every text colour a theme gives, measured on every surface it is drawn on,
// light and dark, for every accent: 4.5:1 for body text, 3:1 for large text.
#include "design_system/zelk_qt_style.h"
#include "features/account/presentation/account_poster_parts.h"
#include "features/account/presentation/authentication_profile_card_view.h"
#include "features/content_capabilities/presentation/content_capability_views.h"
#include "shared/widgets/preview/preview_parts.h"
#include "features/poster/presentation/poster_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_variant.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QPalette>
#include <QRegularExpression>

namespace zelk {
namespace {

constexpr double kBodyText = 4.5;
constexpr double kLargeText = 3.0;

QString hashHex(const QColor& color) { return color.name(QColor::HexRgb).toUpper(); }

// Large text by the usual rule: 24 px, or 18.66 px in bold.
bool isLarge(const ZelkTextStyle& style) { return style.size >= 24 || (style.size >= 19 && style.weight >= 700); }

struct Ink {
  QString what;
  QColor color;
  std::vector<std::pair<QString, QColor>> grounds;
  double needed = kBodyText;
};

std::vector<std::pair<QString, QColor>> surfacesOf(const ZelkPalette& p) {
  const std::array<QColor, 6> colors = textSurfaces(p);
  const QStringList names = {"background", "canvas", "surface", "surfaceRaised", "panel", "surfaceAlt"};
  std::vector<std::pair<QString, QColor>> surfaces;
  for (std::size_t i = 0; i < colors.size(); ++i) surfaces.emplace_back(names[qsizetype(i)], colors[i]);
  return surfaces;
}

std::vector<Ink> inksOf(const ZelkThemeData& theme) {
  const ZelkPalette& p = *theme.palette;
  const auto surfaces = surfacesOf(p);
  std::vector<Ink> inks;
  for (int i = 0; i < kZelkTextRoleCount; ++i) {
    const ZelkTextStyle& style = theme.textTheme.styles[std::size_t(i)];
    inks.push_back({name(ZelkTextRole(i)), style.color, surfaces, isLarge(style) ? kLargeText : kBodyText});
  }
  for (const auto& [role, color] : std::initializer_list<std::pair<const char*, QColor>>{
           {"textPrimary", p.textPrimary}, {"textSecondary", p.textSecondary}, {"textMuted", p.textMuted}}) {
    inks.push_back({QString::fromLatin1(role), color, surfaces});
  }
  // Status colours as text take their text variants.
  for (const auto& [role, color] : std::initializer_list<std::pair<const char*, QColor>>{
           {"successText", successText(p)}, {"warningText", warningText(p)},
           {"dangerText", dangerText(p)}, {"infoText", infoText(p)}}) {
    inks.push_back({QString::fromLatin1(role), color, surfaces});
  }
  // Chips, pills, banners and checked segments: a colour's text on its own
  // tint, at the tints the screens use.
  for (const auto& [role, color] : std::initializer_list<std::pair<const char*, QColor>>{
           {"accent", p.accent}, {"success", p.success}, {"warning", p.warning}, {"danger", p.danger}, {"info", p.info}}) {
    for (const double opacity : {0.10, 0.12, 0.14, 0.16, 0.18, 0.22}) {
      const ZelkTint tint = tintOf(p, color, opacity);
      std::vector<std::pair<QString, QColor>> tinted;
      for (const auto& [ground, under] : surfaces) tinted.emplace_back(ground + QStringLiteral(" tinted"), blendOver(tint.fill, under));
      inks.push_back({QStringLiteral("%1 on its %2 tint").arg(QLatin1String(role)).arg(opacity), tint.text, tinted});
    }
  }
  inks.push_back({"text button", theme.buttons.textLabel, surfaces});
  inks.push_back({"link", zelkQtPalette(theme).color(QPalette::Link), surfaces});
  auto disabledGrounds = surfaces;
  disabledGrounds.emplace_back("disabled fill", theme.buttons.disabledFill);
  inks.push_back({"disabled button label", theme.buttons.disabledLabel, disabledGrounds});
  inks.push_back({"filled button label", theme.colorScheme.onPrimary, {{"accent", theme.colorScheme.primary}}});
  inks.push_back({"field hint", theme.input.hint, {{"field", theme.input.fill}}});
  inks.push_back({"tooltip", theme.tooltip.text, {{"tooltip", theme.tooltip.background}}});
  inks.push_back({"notice", theme.snackBar.contentText, {{"notice", theme.snackBar.background}}});
  inks.push_back({"notice action", theme.snackBar.actionText, {{"notice", theme.snackBar.background}}});
  return inks;
}

TEST(ThemeContrast, EveryTextColourReadsOnTheSurfacesItIsDrawnOn) {
  QStringList failures;
  for (ZelkThemeVariant variant : kZelkThemeVariants) {
    for (const bool dark : {false, true}) {
      const ZelkThemeData theme = dark ? darkTheme(variant) : lightTheme(variant);
      const QString mode = name(variant) + (dark ? QStringLiteral(" dark") : QStringLiteral(" light"));
      for (const Ink& ink : inksOf(theme)) {
        for (const auto& [ground, color] : ink.grounds) {
          const double ratio = contrastRatio(ink.color, color);
          if (ratio < ink.needed) {
            failures << QStringLiteral("%1: %2 %3 on %4 %5 is %6:1")
                            .arg(mode, ink.what, hashHex(ink.color), ground, hashHex(color))
                            .arg(ratio, 0, 'f', 2);
          }
        }
      }
    }
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

// Status colours are for dots, bars and fills; text in them takes their text
// variant (measured with the other inks above), which keeps the hue.
TEST(ThemeContrast, StatusColoursHaveTextVariantsThatRead) {
  // The pairs the screens showed: the plain roles fall short as text, the
  // variants keep their hue, and a colour that reads already stays itself.
  const ZelkPalette light = lightPalette(ZelkThemeVariant::zelkPurple);
  EXPECT_LT(contrastRatio(light.warning, light.surfaceAlt), kBodyText);
  EXPECT_LT(contrastRatio(light.success, light.surface), kBodyText);
  EXPECT_NEAR(warningText(light).hslHueF(), light.warning.hslHueF(), 0.01);
  EXPECT_EQ(readableText(light, light.textPrimary), light.textPrimary);
}

// The statement of `text` around `at`: from the previous ";" to the next
// statement end.
QString statementAt(const QString& text, qsizetype at, const QRegularExpression& end) {
  const qsizetype from = text.lastIndexOf(QLatin1Char(';'), at) + 1;
  const qsizetype to = text.indexOf(end, at);
  return text.mid(from, (to < 0 ? text.size() : to) - from);
}

bool paintsIcon(const QString& statement) {
  return statement.contains(QLatin1String("Icon")) || statement.contains(QLatin1String("icon("));
}

// Where each source line's colours come from: a screen takes its colours from
// the theme, and sets text in the palette's text roles (the text colours, the
// accent's and the status colours' text variants), never in a status colour
// itself, which falls below 4.5:1 on the light surfaces.
TEST(ThemeContrast, ScreensTakeTheirColoursFromThePalette) {
  const QString root = qEnvironmentVariable("ZELK_SOURCE_DIR") + QStringLiteral("/src/");
  // Screens whose own description fixes their colours: the poster's dark
  // print style, the account poster's status and chart colours, and the
  // production mock-ups' fixed pages, swatches and image wells.
  const QStringList ownColours = {
      "features/poster/presentation/poster_style.h",
      "features/poster/presentation/poster_image_slot.cpp",
      "features/account/presentation/account_poster_parts.cpp",
      "features/account/presentation/account_poster_charts.cpp",
      "features/production_assets/presentation/design_board_parts.cpp",
      "features/production_assets/presentation/production_asset_workspace_screen.cpp",
      "features/assets/presentation/isolated_asset_reference_card.cpp",
      "features/wardrobe/presentation/wardrobe_detail_cards.cpp",
  };
  const QRegularExpression fixedInCode(
      QStringLiteral(R"(QColor(::fromRgba?)?\s*[({]\s*(0x|"#|QStringLiteral\(\s*"#)|QColor\s*[({]\s*\d+\s*,\s*\d+\s*,\s*\d+\s*[)}])"));
  const QRegularExpression literal(QStringLiteral(R"("(?:[^"\\]|\\.)*")"));
  const QRegularExpression fixedInSheet(QStringLiteral(R"((:|solid)\s*(#[0-9A-Fa-f]{3,8}\b|rgba?\(\s*\d))"));
  const QRegularExpression textIdiom(
      QStringLiteral(R"((?<![-\w])color\s*:|QPalette::(WindowText|Text|ButtonText)\b|paletteLabel\()"));
  const QRegularExpression statusRole(QStringLiteral(R"(\.(success|warning|danger|info)\b(?!\s*\())"));
  const QRegularExpression tint(QStringLiteral(R"(withAlpha\([^)]*\))"));
  const QRegularExpression surfaceTone(
      QStringLiteral(R"(\b(readableText|successText|warningText|dangerText|infoText|accentText)\s*\()"));
  const QRegularExpression statementEnd(QStringLiteral(R"(;[ \t]*(//[^\n]*)?\n)"));
  const QRegularExpression statusLambda(QStringLiteral(
      R"(\[\]\s*\(const ZelkPalette&\s*(\w+)\)\s*(?:->\s*QColor\s*)?\{\s*return\s+\1\.(success|warning|danger|info)\s*;\s*\})"));
  const QRegularExpression statusFunction(QStringLiteral(
      R"(QColor\s+(\w+)\s*\(const ZelkPalette&\s*(\w+)\)\s*\{\s*return\s+\2\.(success|warning|danger|info)\s*;\s*\})"));
  const QRegularExpression statusPen(
      QStringLiteral(R"(setPen\(\s*(?:QPen\(\s*)?(?:\w+|\(\))\.(success|warning|danger|info)\b(?!\s*\())"));
  // Poster text in the hint icons' colour, which falls below 3:1.
  const QRegularExpression posterHintText(
      QStringLiteral(R"(withColor\(\s*(?:poster::)?kHint\s*\)|PlaceholderText\s*,\s*(?:poster::)?kHint\b)"));
  const QRegularExpression textEnumCase(
      QStringLiteral(R"(case\s+\w*Text\w*::\w+:\s*return\s+\w+\.(success|warning|danger|info)\s*;)"));
  QStringList failures;
  // Colour functions that hand out a status role itself, by name, and the
  // sources, to find where they are used.
  QHash<QString, QString> statusFunctions;
  QHash<QString, QString> sources;
  int scanned = 0;
  for (const QString folder : {"features", "app", "shared", "core"}) {
    QDirIterator files(root + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      const QString relative = path.mid(root.size());
      if (folder == QLatin1String("core") && !relative.contains(QLatin1String("/presentation/"))) continue;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString source = QString::fromUtf8(file.readAll());
      // Screens with colours of their own still set poster hints in the
      // hint text colour.
      for (auto found = posterHintText.globalMatch(source); found.hasNext();) {
        const qsizetype at = found.next().capturedStart();
        failures << QStringLiteral("%1:%2 poster text in kHint instead of kHintText")
                        .arg(relative)
                        .arg(source.left(at).count(QLatin1Char('\n')) + 1);
      }
      if (ownColours.contains(relative)) continue;
      ++scanned;
      const QStringList lines = source.split(QLatin1Char('\n'));
      for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1String("//"))) continue;
        bool fixed = fixedInCode.match(line).hasMatch();
        for (auto strings = literal.globalMatch(line); strings.hasNext() && !fixed;) {
          fixed = fixedInSheet.match(strings.next().captured()).hasMatch();
        }
        if (fixed) failures << QStringLiteral("%1:%2 fixed colour: %3").arg(relative).arg(i + 1).arg(line);
      }
      // A status role as the text colour of the statement; one used as a
      // fill under onAccentForeground text is fine.
      qsizetype offset = 0;
      for (const QString& statement : source.split(statementEnd)) {
        const qsizetype at = source.indexOf(statement, offset);
        offset = at + statement.size();
        // A text tone made to read on the surfaces, set on a tint: the tint
        // takes its text from tintOf, which reads on the tint too.
        if (surfaceTone.match(statement).hasMatch() && statement.contains(QLatin1String("withAlpha("))) {
          failures << QStringLiteral("%1:%2 a surface text tone on a tint instead of tintOf's text")
                          .arg(relative)
                          .arg(source.left(at).count(QLatin1Char('\n')) + 1);
        }
        if (!textIdiom.match(statement).hasMatch() || statement.contains(QLatin1String("onAccentForeground"))) continue;
        // A status role tinted by withAlpha is a fill.
        const QRegularExpressionMatch role = statusRole.match(QString(statement).remove(tint));
        if (!role.hasMatch()) continue;
        failures << QStringLiteral("%1:%2 text in %3 instead of %3Text")
                        .arg(relative)
                        .arg(source.left(at).count(QLatin1Char('\n')) + 1)
                        .arg(role.captured(1));
      }
      // A colour function or lambda that hands out a status role itself, or
      // a text colour enum mapped to one, colours text unless what takes it
      // paints an icon.
      const auto lineOf = [&source](qsizetype at) { return source.left(at).count(QLatin1Char('\n')) + 1; };
      for (auto found = statusLambda.globalMatch(source); found.hasNext();) {
        const QRegularExpressionMatch lambda = found.next();
        // Its own ";" ends no statement: look from the lambda's start.
        if (paintsIcon(statementAt(source, lambda.capturedStart(), statementEnd))) continue;
        failures << QStringLiteral("%1:%2 a colour lambda gives text %3 instead of %3Text")
                        .arg(relative)
                        .arg(lineOf(lambda.capturedStart()))
                        .arg(lambda.captured(2));
      }
      for (auto found = statusFunction.globalMatch(source); found.hasNext();) {
        const QRegularExpressionMatch function = found.next();
        statusFunctions.insert(function.captured(1), function.captured(3));
      }
      // A pen in a status role itself that text is then drawn with.
      for (auto found = statusPen.globalMatch(source); found.hasNext();) {
        const QRegularExpressionMatch pen = found.next();
        const qsizetype next = source.indexOf(QLatin1String("setPen("), pen.capturedEnd());
        if (!source.mid(pen.capturedEnd(), next < 0 ? -1 : next - pen.capturedEnd()).contains(QLatin1String("drawText"))) {
          continue;
        }
        failures << QStringLiteral("%1:%2 text drawn in %3 instead of %3Text")
                        .arg(relative)
                        .arg(lineOf(pen.capturedStart()))
                        .arg(pen.captured(1));
      }
      sources.insert(relative, source);
      for (auto found = textEnumCase.globalMatch(source); found.hasNext();) {
        const QRegularExpressionMatch textCase = found.next();
        failures << QStringLiteral("%1:%2 a text colour is %3 instead of %3Text")
                        .arg(relative)
                        .arg(lineOf(textCase.capturedStart()))
                        .arg(textCase.captured(1));
      }
    }
  }
  // Where the named ones are used, in any file.
  for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
    const QString& text = source.value();
    for (auto function = statusFunctions.cbegin(); function != statusFunctions.cend(); ++function) {
      const QRegularExpression use(QStringLiteral("\\b%1\\b(?!\\s*\\(const ZelkPalette)").arg(function.key()));
      for (auto uses = use.globalMatch(text); uses.hasNext();) {
        const qsizetype at = uses.next().capturedStart();
        if (paintsIcon(statementAt(text, at, statementEnd))) continue;
        failures << QStringLiteral("%1:%2 %3 gives text %4 instead of %4Text")
                        .arg(source.key())
                        .arg(text.left(at).count(QLatin1Char('\n')) + 1)
                        .arg(function.key(), function.value());
      }
    }
  }
  EXPECT_GT(scanned, 500);
  EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

// Posters keep their own printed palette in either theme: their texts read
// on its grounds as the theme's texts read on the theme's surfaces. Hints
// and status words included; a disabled line may stay dim.
TEST(ThemeContrast, PosterTextsReadOnThePosterGrounds) {
  using namespace account;
  const std::vector<std::pair<QString, QColor>> grounds{{"poster canvas", poster::kCanvas},
                                                        {"poster panel", poster::kPanelFill},
                                                        {"poster cell", poster::kCellFill},
                                                        {"account inset", account_poster::kInset}};
  std::vector<std::pair<QString, QColor>> inks{{"poster text", poster::kText},
                                               {"poster muted", poster::kMuted},
                                               {"poster accent", poster::kAccent},
                                               {"poster hint text", poster::kHintText},
                                               {"account primary", account_poster::kPrimary},
                                               {"account secondary", account_poster::kSecondary},
                                               {"account accent", account_poster::kAccent}};
  for (const AccountRowStatus status : {AccountRowStatus::connected, AccountRowStatus::local,
                                        AccountRowStatus::notConnected, AccountRowStatus::unknown}) {
    inks.emplace_back(QStringLiteral("status word \"%1\"").arg(accountRowStatusWord(status)),
                      accountRowStatusTextColor(status));
  }
  QStringList failures;
  for (const auto& [ink, color] : inks) {
    for (const auto& [ground, under] : grounds) {
      const double ratio = contrastRatio(color, under);
      if (ratio < kBodyText) {
        failures << QStringLiteral("%1 %2 on %3 %4 is %5:1")
                        .arg(ink, hashHex(color), ground, hashHex(under))
                        .arg(ratio, 0, 'f', 2);
      }
    }
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

// Texts the screens set on a tint of a colour, with the colours they take:
// measured on the tint over every surface it may stand on.
TEST(ThemeContrast, ScreenTextsReadOnTheTintsBehindThem) {
  QStringList failures;
  for (ZelkThemeVariant variant : kZelkThemeVariants) {
    for (const bool dark : {false, true}) {
      const ZelkPalette p = dark ? darkPalette(variant) : lightPalette(variant);
      const QString mode = name(variant) + (dark ? QStringLiteral(" dark") : QStringLiteral(" light"));
      std::vector<std::pair<QString, ZelkTint>> pairs{
          {"account plan badge and avatar initials", account::profileAccentTint(p)},
          {"accent pill in the accent", {accentPillTint(p).fill, accentPillText(p)}},
          {"accent pill in the main text", {accentPillTint(p).fill, p.textPrimary}},
      };
      for (const ContentModuleMaturity maturity : kContentModuleMaturities) {
        pairs.emplace_back(QStringLiteral("module maturity badge %1").arg(int(maturity)), maturityBadgeTint(p, maturity));
      }
      for (const auto& [what, tint] : pairs) {
        for (const QColor& under : textSurfaces(p)) {
          const QColor fill = blendOver(tint.fill, under);
          const double ratio = contrastRatio(tint.text, fill);
          if (ratio >= kBodyText) continue;
          failures << QStringLiteral("%1: %2 %3 on %4 is %5:1")
                          .arg(mode, what, hashHex(tint.text), hashHex(fill))
                          .arg(ratio, 0, 'f', 2);
        }
      }
    }
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST(ThemeContrast, RatiosFollowRelativeLuminance) {
  EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21.0);
  EXPECT_DOUBLE_EQ(contrastRatio(QColor(0x7C3AED), QColor(0x7C3AED)), 1.0);
  // The pair the dark boards showed: the primary accent on the dark card.
  EXPECT_NEAR(contrastRatio(QColor(0x7C3AED), QColor(0x12141D)), 3.22, 0.01);
  EXPECT_NEAR(contrastRatio(QColor(0x12141D), QColor(0x7C3AED)), 3.22, 0.01);
}

// Text on a surface takes the accent tone that reads there: the primary
// accent in the light base theme, whose light accent is too pale, the light
// accent in the dark one.
TEST(ThemeContrast, TextAccentIsTheToneThatReads) {
  EXPECT_EQ(hashHex(accentText(lightPalette(ZelkThemeVariant::zelkPurple))), QStringLiteral("#7C3AED"));
  EXPECT_EQ(hashHex(accentText(darkPalette(ZelkThemeVariant::zelkPurple))), QStringLiteral("#A78BFA"));
  EXPECT_EQ(hashHex(accentText(lightPalette(ZelkThemeVariant::ember))), QStringLiteral("#9E4A16"));
}

// The dark theme keeps the standard sizes but sets its headings as heavy as
// the light theme's, so a heading reads as one in both.
TEST(ThemeContrast, DarkTextRolesTakeTheLightWeights) {
  const ZelkThemeData light = ZelkTheme::light();
  const ZelkThemeData dark = ZelkTheme::dark();
  for (int i = 0; i < kZelkTextRoleCount; ++i) {
    const auto role = ZelkTextRole(i);
    EXPECT_EQ(dark.textTheme.style(role).weight, light.textTheme.style(role).weight) << name(role).toStdString();
  }
}

}  // namespace
}  // namespace zelk
