// The router's failure page and the account dialogs under the theme: text in
// the theme's styles, hint lines muted, the primary button filled.
#include "app/router/add_sign_in_method_dialog.h"
#include "app/router/app_router.h"
#include "app/router/managed_oauth_configuration_dialog.h"
#include "app/router/oauth_client_id_dialog.h"
#include "app/router/router_error_page.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "test_routes.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace zelk {
namespace {

// Compares channel by channel with a tolerance of 3 and ignores alpha: red 100 against 103 passes,
// 100 against 104 does not.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
         std::abs(a.blue() - b.blue()) <= 3;
}

// Needs the complete text, not a part of it, and returns the first such label, or null when there
// is none.
QLabel* labelWithText(QWidget& root, const QString& text) {
  for (QLabel* label : root.findChildren<QLabel*>()) {
    if (label->text() == text) return label;
  }
  return nullptr;
}

// Warnings Qt prints while the test runs (a bad font size is one), but for
// the offscreen platform's own.
class WarningCapture {
 public:
  // Saves the handler that was installed before, so the destructor can put it back. The list is
  // static and outlives each capture, hence the clear at the start.
  WarningCapture() : m_previous(qInstallMessageHandler(&WarningCapture::handle)) { s_warnings.clear(); }
  ~WarningCapture() { qInstallMessageHandler(m_previous); }
  static const QStringList& warnings() { return s_warnings; }

 private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug and info messages are dropped; warnings and anything more severe go on to the prefix
    // check.
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (!message.startsWith(QStringLiteral("This plugin does not support"))) s_warnings << message;
  }
  // Qt takes a plain function pointer as handler, which carries no object, so the messages have to
  // live in static storage.
  static inline QStringList s_warnings;
  QtMessageHandler m_previous;
};

class RouterPagesLook : public ::testing::Test {
 protected:
  // The theme context is one shared instance, and the test leaves the dark theme applied at its
  // end, even when an ASSERT returns early. Resetting here keeps that from reaching the next test.
  void TearDown() override { ZelkThemeContext::instance().reset(); }
};

TEST_F(RouterPagesLook, TextFollowsTheThemeAndThePrimaryButtonIsFilled) {
  AppRouterConfig config;
  config.routes = testing::labelRoutes({"/dashboard"});
  config.initialLocation = "/dashboard";
  // Declared before the cases because the failure page's lambda captures it by reference. It is
  // never started, since the page is built directly.
  AppRouter router(std::move(config));

  struct Line {
    QString text;
    std::optional<ZelkTextRole> role;  // none: the hint line of a field
  };
  struct Case {
    const char* name;
    // Returns a new widget that the loop takes over in a unique_ptr. Building it late, inside the
    // loop, lets each widget be created under the theme just applied.
    std::function<QWidget*()> make;
    std::vector<Line> lines;
    // Left empty for a dialog without a filled button, which skips the accent check.
    QString primary;  // object name of the filled button, if any
    QStringList others;
  };
  const std::vector<Case> cases = {
      {"failure page",
       [&] { return new RouterErrorPage(router, QStringLiteral("No route for /nowhere")); },
       {{"Page not available", ZelkTextRole::headlineSmall}, {"No route for /nowhere", ZelkTextRole::bodyMedium}},
       "router-error-home",
       {}},
      {"client id",
       [] { return new OAuthClientIdDialog(QStringLiteral("OpenAI")); },
       {{"Configure OpenAI", ZelkTextRole::titleLarge},
        {"OAuth client ID", ZelkTextRole::labelLarge},
        {"Stored in the operating-system secure vault.", std::nullopt}},
       "oauth-client-id-save",
       {"oauth-client-id-cancel"}},
      {"managed",
       [] { return new ManagedOAuthConfigurationDialog(QStringLiteral("Google Drive")); },
       {{"Google Drive managed configuration", ZelkTextRole::titleLarge},
        {"This release supplies the public OAuth client configuration. No client ID needs to be entered on this "
         "device.",
         ZelkTextRole::bodyMedium}},
       "managed-oauth-configuration-close",
       {}},
      {"add sign-in method",
       [] { return new AddSignInMethodDialog({}); },
       {{"Add another sign-in method", ZelkTextRole::titleLarge},
        {"Google and GitHub are already connected.", ZelkTextRole::bodyMedium}},
       {},
       {}},
      {"add sign-in method with options",
       [] { return new AddSignInMethodDialog({{"google", "Google"}, {"github", "GitHub"}}); },
       {{"Add another sign-in method", ZelkTextRole::titleLarge}},
       {},
       {"add-sign-in-method-google", "add-sign-in-method-github"}},
  };

  // Installed before the first widget is created, so warnings from building, showing and grabbing
  // are collected for both themes and checked once after the loops.
  WarningCapture capture;
  for (const bool dark : {false, true}) {
    const ZelkThemeData theme = dark ? ZelkTheme::dark() : ZelkTheme::light();
    ZelkThemeContext::instance().apply(theme);
    const ZelkPalette& palette = *theme.palette;
    for (const Case& c : cases) {
      const std::string label = std::string(c.name) + (dark ? " (dark)" : " (light)");
      std::unique_ptr<QWidget> widget(c.make());
      // expandedTo takes the larger value of each dimension, so the width is at least 420 and the
      // height stays as hinted: 300 x 180 becomes 420 x 180.
      widget->resize(widget->sizeHint().expandedTo(QSize(420, 0)));
      widget->show();
      for (const Line& line : c.lines) {
        QLabel* text = labelWithText(*widget, line.text);
        ASSERT_NE(text, nullptr) << label << ": " << line.text.toStdString();
        // A line with a role is measured against the theme's text style, one without against the
        // input's hint size and hint colour.
        const int size = line.role ? theme.textTheme.style(*line.role).size : theme.input.hintSize;
        const QColor colour = line.role ? theme.textTheme.style(*line.role).color : theme.input.hint;
        // QFontInfo reports the font really in use after matching, not the one requested.
        EXPECT_EQ(QFontInfo(text->font()).pixelSize(), size) << label << ": " << line.text.toStdString();
        EXPECT_EQ(text->palette().color(QPalette::WindowText), colour) << label << ": " << line.text.toStdString();
      }
      const QImage image = widget->grab().toImage();
      // Reads one pixel of the grabbed picture, 6 pixels in from the button's left edge at half
      // its height, to get the background rather than the caption. mapTo converts that point to
      // the widget's coordinates, which the picture uses.
      const auto fill = [&](const QString& name) {
        auto* button = widget->findChild<QPushButton*>(name);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this lambda returns a colour. The null check below then keeps a missing button from
        // being dereferenced.
        EXPECT_NE(button, nullptr) << label << ": " << name.toStdString();
        if (button == nullptr) return QColor();
        return image.pixelColor(button->mapTo(widget.get(), QPoint(6, button->height() / 2)));
      };
      if (!c.primary.isEmpty()) {
        EXPECT_TRUE(near(fill(c.primary), palette.accent)) << label;
      }
      // The secondary buttons must differ from the accent, so that the primary one stands out.
      for (const QString& other : c.others) EXPECT_FALSE(near(fill(other), palette.accent)) << label;
    }
  }
  EXPECT_TRUE(WarningCapture::warnings().isEmpty()) << WarningCapture::warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace zelk
