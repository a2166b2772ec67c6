/*
 * Follows a mode, an accent and the system's appearance to the theme that is shown, from the plain
 * choice of a palette up to the pixels of an open window. The applier is built over a container
 * and a fake system appearance, and the outcome is read from ZelkThemeContext, which is shared by
 * the whole process. Tests that build an applier therefore reset that context at their end. A
 * separate test covers the icon files that a style sheet refers to.
 */
#include "core/async/completer.h"
#include "core/platform/system_appearance.h"
#include "core/theme/app_theme_applier.h"
#include "core/theme/theme_accent_controller.h"
#include "core/theme/theme_controller.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "support/async/blocking_wait.h"
#include "support/sync_probe.h"
#include "support/temp_folders.h"
#include "support/ui_hold_meter.h"
#include "theme_test_providers.h"
#include "ui_test_support.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::near;

// Stands in for the system's light or dark setting. Writing the field directly changes the answer
// silently, which suits the time before an applier exists; set() also notifies those connected.
class FakeSystemAppearance final : public SystemAppearance {
 public:
  bool prefersDark() const override { return dark; }
  void set(bool value) {
    // Stored before the signal goes out, so a receiver that calls prefersDark() from its handler
    // gets the new value.
    dark = value;
    Q_EMIT changed();
  }
  bool dark = false;
};

// A store whose reads wait until the test answers them, as a slow
// preference store would.
class PendingThemePreferenceStore final : public ThemePreferenceStore {
 public:
  QCoro::Task<std::optional<AppThemeMode>> load() override {
    // The future is a local of the coroutine, so it lives on in the coroutine's frame while the
    // load is suspended.
    const SharedFuture<std::optional<AppThemeMode>> stored = mode.future();
    co_return co_await stored;
  }
  QCoro::Task<void> save(AppThemeMode) override { co_return; }
  QCoro::Task<std::optional<ZelkThemeAccent>> loadAccent() override {
    const SharedFuture<std::optional<ZelkThemeAccent>> stored = accent.future();
    co_return co_await stored;
  }
  QCoro::Task<void> saveAccent(ZelkThemeAccent) override { co_return; }

  // Two separate completers let a test answer the accent while the mode is still pending.
  Completer<std::optional<AppThemeMode>> mode;
  Completer<std::optional<ZelkThemeAccent>> accent;
};

// Compares brightness and the full palette, so the right accent in the wrong brightness does not
// pass.
bool showsTheme(ZelkThemeVariant variant, bool dark) {
  const ZelkThemeData& theme = ZelkThemeContext::theme();
  return theme.isDark() == dark && theme.palette == (dark ? darkPalette(variant) : lightPalette(variant));
}

// The icons a style sheet names are files made from the resources at each
// theme: written on the window's thread, so never flushed, and never taken
// for good when they are not whole.
TEST(AppTheme, TheSheetsIconFilesAreWholeAndNeverFlushed) {
  QTemporaryDir folder;
  // Collects the file paths a sheet refers to, each once. The quotes are optional: image:
  // url("/a/b.svg") and image: url(/a/b.svg) both give /a/b.svg.
  const auto named = [](const QString& sheet) {
    QStringList files;
    const QRegularExpression image(QStringLiteral("image: *url\\(\"?([^\")]+)\"?\\)"));
    for (auto it = image.globalMatch(sheet); it.hasNext();) {
      const QString file = it.next().captured(1);
      if (!files.contains(file)) files << file;
    }
    return files;
  };
  // A file that cannot be opened gives no bytes, so a missing icon fails the content checks
  // instead of ending the test.
  const auto bytesOf = [](const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  };

  // Set up before the first sheet is made and kept to the end, so the final check covers the first
  // writing of the icons as well as the repair.
  testing::SyncProbe::SlowDisk slowDisk(testing::kSlowFlushDelay);
  // Keyed by path, so an icon file that both sheets name counts once when the folder's files are
  // compared with it.
  std::map<QString, QByteArray> made;
  for (const ZelkThemeData& theme : {lightTheme(ZelkThemeVariant::zelkPurple), darkTheme(ZelkThemeVariant::ocean)}) {
    const QStringList files = named(zelkStyleSheet(theme, folder.path()));
    EXPECT_EQ(files.size(), 4);
    for (const QString& file : files) {
      const QByteArray bytes = bytesOf(file);
      EXPECT_TRUE(bytes.startsWith("<svg") || bytes.contains("<svg")) << file.toStdString();
      made[file] = bytes;
    }
  }
  // What a power cut can leave after a rename whose bytes never reached
  // the disk: an empty file, and one cut short. Both are made again.
  auto it = made.begin();
  // The map's first two entries are damaged in different ways: one emptied, the next cut to half,
  // so 300 bytes would become 150.
  testing::writeTextFile(it->first, "");
  ++it;
  testing::writeTextFile(it->first, it->second.left(it->second.size() / 2));
  // Called for the files it writes; the returned list is not needed. Both themes are made again
  // because a damaged file may belong to either.
  named(zelkStyleSheet(lightTheme(ZelkThemeVariant::zelkPurple), folder.path()));
  named(zelkStyleSheet(darkTheme(ZelkThemeVariant::ocean), folder.path()));
  for (const auto& [file, bytes] : made) EXPECT_EQ(bytesOf(file), bytes) << file.toStdString();
  // Nothing but the icons is left in the folder.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), int(made.size()));
  // No flush may have come from this thread, as each one would hold up the window for as long as
  // the disk takes.
  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
}

TEST(AppTheme, ModeAndAccentPickTheTheme) {
  struct Case {
    // Only the system mode may follow systemDark. The light and dark rows set it to the opposite,
    // so a mode that wrongly gave way to the system would fail.
    AppThemeMode mode;
    ZelkThemeAccent accent;
    bool systemDark;
    bool dark;
    ZelkThemeVariant variant;
  };
  const Case cases[] = {
      {AppThemeMode::system, ZelkThemeAccent::zelkPurple, false, false, ZelkThemeVariant::zelkPurple},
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

TEST(AppTheme, DefaultsStandInUntilTheChoicesHaveLoaded) {
  auto store = std::make_shared<PendingThemePreferenceStore>();
  ProviderContainer container({themePreferenceStoreProvider.overrideWithValue(store)});
  FakeSystemAppearance system;
  // Set before the applier is built, because a direct write sends no signal.
  system.dark = true;
  AppThemeApplier applier(container, system);
  EXPECT_TRUE(container.read(themeControllerProvider).isLoading());
  // Nothing has loaded yet: the dark side comes from the system through the default mode, and
  // zelkPurple is the default accent.
  EXPECT_TRUE(showsTheme(ZelkThemeVariant::zelkPurple, true));

  store->accent.complete(std::optional<ZelkThemeAccent>(ZelkThemeAccent::ocean));
  // Waiting lets the suspended load resume. The mode is still pending, so the theme stays dark and
  // just the accent changes.
  blockingWait(container.future(themeAccentControllerProvider));
  EXPECT_TRUE(showsTheme(ZelkThemeVariant::ocean, true));
  store->mode.complete(std::optional<AppThemeMode>(AppThemeMode::light));
  blockingWait(container.future(themeControllerProvider));
  // The loaded light mode now overrides a system that is still dark.
  EXPECT_TRUE(showsTheme(ZelkThemeVariant::ocean, false));

  // The context outlives the test, so without this the next test in the process would start with
  // ocean.
  ZelkThemeContext::instance().reset();
}

TEST(AppTheme, SwitchingAtRunTimeRestylesAnOpenWindow) {
  testing::ThemeTestProviders providers;
  providers.preferences->values.insert(QStringLiteral("appearance.theme_mode"), QStringLiteral("light"));
  FakeSystemAppearance system;
  // Not waited for: stored light and the default system mode both give a light theme here, so the
  // first look is the same before and after loading.
  AppThemeApplier applier(providers.container, system);
  const auto mode = providers.container.notifier(themeControllerProvider);
  const auto accent = providers.container.notifier(themeAccentControllerProvider);

  QWidget window;
  // The layout hands the widgets to the window as their parent, and the window deletes them when
  // it goes out of scope.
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

  // Renders the window anew and samples one spot per widget, mapped into window coordinates. The
  // colours are compared with near(), which leaves room for small differences in drawing.
  const auto expectLook = [&](const ZelkPalette& palette, const char* label) {
    const QImage image = window.grab().toImage();
    const auto at = [&](QWidget* widget, QPoint point) {
      return image.pixelColor(widget->mapTo(&window, point));
    };
    // This point lies in the layout's margin, where no widget covers the window's background.
    EXPECT_TRUE(near(image.pixelColor(2, 2), palette.background)) << label;
    EXPECT_TRUE(near(at(field, QPoint(field->width() - 8, field->height() / 2)), palette.surfaceRaised)) << label;
    EXPECT_TRUE(near(at(card, QPoint(card->width() - 6, card->height() / 2)), palette.surface)) << label;
    EXPECT_TRUE(near(at(button, QPoint(4, button->height() / 2)), palette.accent)) << label;
  };
  expectLook(lightPalette(ZelkThemeVariant::zelkPurple), "light");
  blockingWait(mode->setMode(AppThemeMode::dark));
  expectLook(darkPalette(ZelkThemeVariant::zelkPurple), "dark");
  blockingWait(accent->setAccent(ZelkThemeAccent::ocean));
  expectLook(darkPalette(ZelkThemeVariant::ocean), "dark ocean");
  // The system is still light, so leaving dark for the system mode must turn the window light and
  // keep ocean.
  blockingWait(mode->setMode(AppThemeMode::system));
  expectLook(lightPalette(ZelkThemeVariant::ocean), "system light");
  // No controller is touched here: the signal alone must restyle the window, and by the time set()
  // returns, as nothing is waited for.
  system.set(true);
  expectLook(darkPalette(ZelkThemeVariant::ocean), "system dark");
  ZelkThemeContext::instance().reset();
}

}  // namespace
}  // namespace zelk
