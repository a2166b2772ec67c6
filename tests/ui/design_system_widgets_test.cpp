#include "core/async/launch.h"
#include "core/theme/theme_accent_controller.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_menu.h"
#include "design_system/brand_logo.h"
#include "design_system/loading_pages.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_logo.h"
#include "design_system/zelk_notice.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "support/async/blocking_wait.h"
#include "theme_test_providers.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QFontInfo>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidgetAction>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::near;
using testing::pixelAt;
using testing::renderWidget;

class DesignSystemWidgets : public ::testing::Test {
 protected:
  void SetUp() override { ZelkThemeContext::instance().apply(ZelkTheme::light()); }
  void TearDown() override { ZelkThemeContext::instance().reset(); }
};

// A failure that takes several lines gets the height they need, at every
// width a window gives it.
TEST_F(DesignSystemWidgets, LoadingPagesShowAWholeFailureText) {
  LoadingPages pages(QStringLiteral("sample"), [] { return new QLabel(QStringLiteral("Sample")); }, new QWidget);
  pages.showFailure(QStringLiteral("Sample error: The project database could not be read: disk I/O error. ") +
                    QStringLiteral("Check the drive and open the project again."));
  pages.show();
  for (const QSize size : {QSize(1280, 760), QSize(560, 820), QSize(320, 600)}) {
    SCOPED_TRACE(size.width());
    pages.resize(size);
    QApplication::processEvents();
    auto* failure = pages.findChild<QLabel*>(QStringLiteral("sample-error"));
    ASSERT_TRUE(failure->isVisible());
    EXPECT_GE(failure->height(), failure->heightForWidth(failure->width()));
    EXPECT_GT(failure->width(), size.width() / 2);
  }
}

TEST_F(DesignSystemWidgets, ButtonRunsItsActionAndIsDisabledWithoutOne) {
  int presses = 0;
  ZelkButton button(QStringLiteral("Create"), [&] { ++presses; });
  button.resize(button.sizeHint());
  EXPECT_TRUE(button.isEnabled());
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(presses, 1);

  ZelkButton idle(QStringLiteral("Create"));
  idle.resize(idle.sizeHint());
  EXPECT_FALSE(idle.isEnabled());
  QTest::mouseClick(&idle, Qt::LeftButton);
  idle.setOnPressed([&] { presses += 10; });
  EXPECT_TRUE(idle.isEnabled());
  QTest::mouseClick(&idle, Qt::LeftButton);
  EXPECT_EQ(presses, 11);

  // 18 of padding each side, and 17 + 8 more with an icon; never below 40 high.
  const ZelkButton withIcon(QStringLiteral("Create"), [] {}, QStringLiteral("check"));
  EXPECT_EQ(withIcon.sizeHint().width(), button.sizeHint().width() + 25);
  EXPECT_EQ(button.sizeHint().height(), 40);
  EXPECT_LT(button.minimumSizeHint().width(), button.sizeHint().width());
}

TEST_F(DesignSystemWidgets, ButtonPressesFromTheKeyboardLikeCardsAndMenuRows) {
  int presses = 0;
  ZelkButton button(QStringLiteral("Create"), [&] { ++presses; });
  button.resize(button.sizeHint());
  struct Case {
    Qt::Key key;
    int presses;
  };
  for (const Case c : {Case{Qt::Key_Space, 1}, Case{Qt::Key_Return, 1}, Case{Qt::Key_Enter, 1}, Case{Qt::Key_A, 0},
                       Case{Qt::Key_Escape, 0}}) {
    presses = 0;
    QTest::keyClick(&button, c.key);
    EXPECT_EQ(presses, c.presses) << QKeySequence(c.key).toString().toStdString();
  }
  // A held key presses once, not once per repeat.
  presses = 0;
  QTest::keyPress(&button, Qt::Key_Return);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(&button, &repeat);
  QTest::keyRelease(&button, Qt::Key_Return);
  EXPECT_EQ(presses, 1);

  ZelkButton idle(QStringLiteral("Create"));
  QTest::keyClick(&idle, Qt::Key_Return);
  EXPECT_EQ(presses, 1);
}

TEST_F(DesignSystemWidgets, KeyboardFocusDrawsTheBorderAndTheInnerRing) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QWidget window;
  window.resize(220, 60);
  auto* focused = new ZelkButton(QStringLiteral("Save"), [] {}, {}, &window);
  focused->setGeometry(10, 10, 160, 40);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Opening the window puts the focus here, but no keyboard did.
  EXPECT_TRUE(focused->hasFocus());
  EXPECT_FALSE(focused->showsFocusRing());
  focused->clearFocus();

  const QImage before = renderWidget(focused);
  EXPECT_TRUE(near(pixelAt(before, 1, 20), palette.accent));
  EXPECT_TRUE(near(pixelAt(before, 3, 20), palette.accent));

  // A mouse press gives no focus; the keyboard does.
  QTest::mouseClick(focused, Qt::LeftButton);
  EXPECT_FALSE(focused->hasFocus());
  focused->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(focused->showsFocusRing());
  for (qreal scale : {1.0, 2.0}) {
    const QImage after = renderWidget(focused, scale);
    // 3-wide outer border in textPrimary, then the 1.5-wide ring in the
    // colour that reads on the accent (white on purple), then the fill.
    EXPECT_TRUE(near(pixelAt(after, 1, 20, scale), palette.textPrimary)) << scale;
    EXPECT_TRUE(near(pixelAt(after, 3, 20, scale), focusRingInner(palette))) << scale;
    EXPECT_TRUE(near(pixelAt(after, 6, 20, scale), palette.accent)) << scale;
    EXPECT_TRUE(near(pixelAt(after, 80, 2, scale), palette.textPrimary)) << scale;
  }
  focused->clearFocus();
  EXPECT_TRUE(near(pixelAt(renderWidget(focused), 1, 20), palette.accent));
}

TEST_F(DesignSystemWidgets, CardTapsOnClickAndKeyboardButNotOnADraggedPress) {
  int taps = 0;
  auto* child = new QLabel(QStringLiteral("Inside"));
  ZelkCard card(child, QMargins(16, 12, 16, 12), [&] { ++taps; });
  card.resize(200, 80);
  card.show();
  EXPECT_EQ(child->geometry().topLeft(), QPoint(17, 13));  // padding plus the 1-wide edge

  QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 40));
  EXPECT_EQ(taps, 1);
  QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(100, 40));
  QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(300, 40));
  EXPECT_EQ(taps, 1);
  QTest::keyClick(&card, Qt::Key_Return);
  QTest::keyClick(&card, Qt::Key_Space);
  EXPECT_EQ(taps, 3);
  EXPECT_EQ(card.focusPolicy(), Qt::TabFocus);

  const ZelkCard still(new QLabel(QStringLiteral("Static")));
  EXPECT_FALSE(still.isTappable());
  EXPECT_EQ(still.focusPolicy(), Qt::NoFocus);

  const ZelkPalette& palette = ZelkThemeContext::palette();
  const QImage image = renderWidget(&card);
  EXPECT_TRUE(near(pixelAt(image, 100, 0), palette.border));
  EXPECT_TRUE(near(pixelAt(image, 100, 6), palette.surface));
}

TEST_F(DesignSystemWidgets, NoticeSitsAtTheFootOfItsWindowAndCastsAShadow) {
  const ZelkThemeData& theme = ZelkThemeContext::theme();
  const ZelkSnackBarTheme& look = theme.snackBar;
  QWidget window;
  window.resize(800, 500);
  int retries = 0;
  auto* notice = new ZelkNotice(QStringLiteral("Save failed: disk full"), &window, QStringLiteral("Retry"),
                                [&] { ++retries; });
  window.show();
  // As wide as the theme says, centred, clear of the foot; in a narrow
  // window it keeps its margin on both sides instead.
  struct Case {
    QSize window;
    int width;
  };
  for (const Case c : {Case{QSize(800, 500), look.width}, Case{QSize(300, 420), 300 - 2 * look.margin}}) {
    window.resize(c.window);
    const QRect at = notice->geometry();
    EXPECT_EQ(at.width(), c.width) << c.window.width();
    EXPECT_EQ(at.left(), (c.window.width() - c.width) / 2) << c.window.width();
    EXPECT_EQ(window.height() - (at.bottom() + 1), look.margin) << c.window.width();
    EXPECT_GE(at.height(), notice->sizeHint().height());
  }

  const QImage image = renderWidget(&window);
  const QRect at = notice->geometry();
  EXPECT_TRUE(near(pixelAt(image, at.center().x(), at.center().y()), look.background));
  EXPECT_TRUE(near(pixelAt(image, at.center().x(), at.bottom()), look.border));
  // Raised above the page: a shadow darkens the page just below it, and
  // nothing far from it.
  const QColor below = pixelAt(image, at.center().x(), at.bottom() + 3);
  EXPECT_LT(below.lightness() + 4, theme.scaffoldBackground.lightness()) << below.name().toStdString();
  EXPECT_TRUE(near(pixelAt(image, at.center().x(), at.top() - 40), theme.scaffoldBackground));

  auto* text = notice->findChild<QLabel*>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(QFontInfo(text->font()).pixelSize(), look.contentTextSize);
  EXPECT_EQ(text->palette().color(QPalette::WindowText), look.contentText);
  notice->findChild<QPushButton*>()->click();
  EXPECT_EQ(retries, 1);
}

TEST_F(DesignSystemWidgets, BrandLogoPicksVectorRasterOrFallback) {
  QTemporaryDir dir;
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  const QByteArray svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect width="20" height="10" fill="#f00"/></svg>)";
  QImage pixels(16, 16, QImage::Format_ARGB32);
  pixels.fill(QColor(0, 128, 255));
  const QString webp = dir.filePath(QStringLiteral("mark.webp"));
  ASSERT_TRUE(QImageWriter(webp, "webp").write(pixels)) << "the WebP image plugin is missing";

  struct Case {
    QString path;
    BrandLogo::Kind kind;
  };
  const Case cases[] = {
      {write(QStringLiteral("mark.SVG"), svg), BrandLogo::Kind::vector},
      {write(QStringLiteral("broken.svg"), "<svg"), BrandLogo::Kind::fallback},
      {write(QStringLiteral("garbage.png"), "not an image"), BrandLogo::Kind::fallback},
      {webp, BrandLogo::Kind::raster},
      {QStringLiteral("assets/logos/zelk_talvenor_logo.png"), BrandLogo::Kind::raster},
      // The connectors' shipped marks share the design system's asset root.
      {QStringLiteral("assets/brands/ai_tech/openai.svg"), BrandLogo::Kind::vector},
      {QStringLiteral("assets/brands/ai_tech/github_0.webp"), BrandLogo::Kind::raster},
      {QStringLiteral("assets/brands/apps/apple.svg"), BrandLogo::Kind::fallback},
      {QStringLiteral("assets/brands/payment_methods/dana.webp"), BrandLogo::Kind::fallback},
  };
  for (const Case& c : cases) {
    const BrandLogo logo(c.path, 48, 24, QStringLiteral("image_unavailable"));
    EXPECT_EQ(logo.kind(), c.kind) << c.path.toStdString();
    // The fallback icon is as large as the width.
    EXPECT_EQ(logo.size(), c.kind == BrandLogo::Kind::fallback ? QSize(48, 48) : QSize(48, 24))
        << c.path.toStdString();
  }

  // The vector image is fitted inside the box: 2:1 fills 48 by 24 exactly.
  BrandLogo vector(cases[0].path, 48, 24, QStringLiteral("image_unavailable"));
  const QImage drawn = renderWidget(&vector);
  EXPECT_TRUE(near(pixelAt(drawn, 2, 2), QColor(Qt::red)));
  EXPECT_TRUE(near(pixelAt(drawn, 45, 21), QColor(Qt::red)));
  // The fallback icon is drawn in the scheme's outline colour (black in light).
  BrandLogo missing(QStringLiteral("assets/brands/apps/apple.svg"), 48, 24, QStringLiteral("image_unavailable"));
  const QImage icon = renderWidget(&missing);
  int outlinePixels = 0;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) outlinePixels += near(icon.pixelColor(x, y), QColor(Qt::black), 8);
  }
  EXPECT_GT(outlinePixels, 40);
}

TEST_F(DesignSystemWidgets, LogoShowsTheMarkAndTheName) {
  const ZelkLogo mark(true);
  EXPECT_EQ(mark.sizeHint(), QSize(30, 30));
  ZelkLogo full;
  EXPECT_GT(full.sizeHint().width(), 30 + 10 + 100);
  EXPECT_EQ(full.effectiveTextColor(), ZelkThemeContext::palette().textPrimary);
  EXPECT_EQ(ZelkLogo(false, QColor(Qt::red)).effectiveTextColor(), QColor(Qt::red));
  full.resize(full.sizeHint());
  // The logo image is part of the app library's resources.
  const QImage image = renderWidget(&full);
  const QColor markPixel = pixelAt(image, 8, 15);
  EXPECT_GT(markPixel.blue(), markPixel.green() + 60);
  EXPECT_TRUE(near(pixelAt(image, 1, 1), ZelkThemeContext::palette().background));
}

TEST_F(DesignSystemWidgets, ThemeMenuListsModesAndAccentsAndStoresTheChoice) {
  testing::ThemeTestProviders providers;
  testing::FakePreferences& preferences = *providers.preferences;
  ThemeModeMenu menu(providers.container);
  EXPECT_EQ(menu.toolTip(), QStringLiteral("Theme"));
  EXPECT_EQ(menu.iconSize(), QSize(20, 20));

  const auto items = [&] {
    QStringList lines;
    for (QAction* action : menu.popup()->actions()) {
      if (action->isSeparator()) {
        lines << QStringLiteral("---");
        continue;
      }
      lines << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString()) +
                   (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
    }
    return lines;
  };
  const auto action = [&](const QString& text) {
    for (QAction* candidate : menu.popup()->actions()) {
      if (candidate->text() == text) return candidate;
    }
    return static_cast<QAction*>(nullptr);
  };
  EXPECT_EQ(items(), QStringList({"System (default) *", "Light", "Dark", "---", "Accent color (disabled)",
                                  "Zelk Purple *", "Ink", "Ember", "Sage", "Rose", "Ocean"}));

  action(QStringLiteral("Light"))->trigger();
  action(QStringLiteral("Ocean"))->trigger();
  EXPECT_EQ(preferences.values.value(QStringLiteral("appearance.theme_mode")), QVariant(QStringLiteral("light")));
  EXPECT_EQ(preferences.values.value(QStringLiteral("appearance.theme_accent")), QVariant(QStringLiteral("ocean")));
  testing::drainEvents();
  EXPECT_EQ(items(), QStringList({"System (default)", "Light *", "Dark", "---", "Accent color (disabled)",
                                  "Zelk Purple", "Ink", "Ember", "Sage", "Rose", "Ocean *"}));

  // A choice made elsewhere shows too.
  blockingWait(providers.container.notifier(themeAccentControllerProvider)->setAccent(ZelkThemeAccent::ink));
  testing::drainEvents();
  EXPECT_EQ(items(), QStringList({"System (default)", "Light *", "Dark", "---", "Accent color (disabled)",
                                  "Zelk Purple", "Ink *", "Ember", "Sage", "Rose", "Ocean"}));

  // Every row is 48 high; a failed save is dropped without a crash report.
  for (QAction* item : menu.popup()->actions()) {
    if (auto* widgetAction = qobject_cast<QWidgetAction*>(item)) {
      EXPECT_EQ(widgetAction->defaultWidget()->sizeHint().height(), 48);
    }
  }
  int reported = 0;
  const async::UnhandledErrorHook previous = async::setUnhandledErrorHook([&](std::exception_ptr) { ++reported; });
  preferences.failWrites = true;
  action(QStringLiteral("Dark"))->trigger();
  testing::drainEvents();
  async::setUnhandledErrorHook(previous);
  EXPECT_EQ(reported, 0);
  EXPECT_EQ(modeOrDefault(providers.container.read(themeControllerProvider)), AppThemeMode::light);
}

TEST_F(DesignSystemWidgets, ThemeMenuWorksFromTheKeyboard) {
  testing::ThemeTestProviders providers;
  QWidget window;
  window.resize(300, 300);
  auto* button = new ThemeModeMenu(providers.container, 20, &window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  QMenu* menu = button->popup();
  menu->popup(window.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Down);
  ASSERT_EQ(menu->activeAction()->text(), QStringLiteral("Light"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(modeOrDefault(providers.container.read(themeControllerProvider)), AppThemeMode::light);
  EXPECT_FALSE(menu->isVisible());
}

}  // namespace
}  // namespace zelk
