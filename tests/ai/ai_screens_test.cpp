// The AI screens as a user meets them: the studio and the generators
// through the real route table inside the desktop shell, and the provider
// settings over an in-memory credential store and loopback fakes.
#include "ai_test_support.h"
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_view.h"
#include "core/platform/text_scale.h"
#include "core/security/credential_store_provider.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_dialog_keys.h"
#include "design_system/zelk_notice.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "features/ai/application/ai_generation_runtime_provider.h"
#include "features/ai/presentation/advanced_ai_studio_screen.h"
#include "features/ai/presentation/ai_generation_queue_screen.h"
#include "features/ai/presentation/ai_provider_workspace_screen.h"
#include "shell/shell_fixture.h"
#include "support/ai/fake_ai_servers.h"
#include "support/fake_preferences.h"
#include "support/in_memory_credential_store.h"

#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk::testing {
namespace {

// Drives the AI screens with real clicks and keys and checks what a user would read: labels,
// notices, button states and, where it matters, stored values and files. One fixture puts the
// routed app into a window over fake providers and an in-memory vault, and a second one builds on
// it to show the settings screen by itself. Widgets are found by object name. Much of the work
// finishes asynchronously, so the tests wait for a visible state before they go on; checks made
// right after a click concern what must change at once.
QString shownNotice(QWidget* window) {
  NoticeHost* host = NoticeHost::of(window);
  // No host and no current notice both read as an empty text, so a test can state "nothing was
  // shown" by comparing with QString().
  if (!host || !host->current()) return {};
  const QList<QLabel*> labels = host->current()->findChildren<QLabel*>();
  return labels.isEmpty() ? QString() : labels.front()->text();
}

class AiScreensTest : public ShellTest {
 protected:
  // The fakes and the store must exist before the container, which receives the store here. The
  // factory instead captures the fixture and copies the list of fakes at the time a runtime is
  // built.
  AiScreensTest() {
    for (const char* id : {"openai", "gemini", "ollama", "comfyui"}) {
      fakes.push_back(std::make_shared<FakeAiProvider>(QString::fromLatin1(id)));
    }
    AiGenerationRuntimeSetup runtime;
    runtime.store = store;
    runtime.timers = &m_timers;
    runtime.clock = &m_clock;
    runtime.downloadFolder = m_root.path() + QStringLiteral("/downloads");
    runtime.makeProviders = [this](const AiProviderSettings&, const AiProviderEnvironment&) {
      return std::vector<std::shared_ptr<AiProvider>>(fakes.begin(), fakes.end());
    };
    container = std::make_unique<ProviderContainer>(withShellOverrides({
        aiGenerationRuntimeSetupProvider.overrideWithValue(runtime),
        credentialStoreProvider.overrideWithValue(std::static_pointer_cast<CredentialStore>(store)),
        // No preference store: every setting goes to the vault, which these
        // tests read back and fail.
        userPreferencesProvider.overrideWithValue(std::shared_ptr<Preferences>()),
    }));
  }
  void SetUp() override {
    window.resize(1280, 800);
    // The host and the layout belong to the window through their parent, so no member keeps them.
    // The host must be there before a screen wants to show a notice, and shownNotice looks it up
    // from the same window.
    new NoticeHost(&window);
    new QVBoxLayout(&window);
    window.show();
  }
  void TearDown() override {
    // The order matters: the view lets go of its router first, then the layout and the child
    // widgets go while the container they use still exists. Pending events run after that, and the
    // project is closed last, when no screen is left to react to it.
    if (view) view->setRouter(nullptr);
    delete window.layout();
    qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    drainEvents();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
  }

  void startAt(const QString& location) {
    AppRouteContext context;
    // The routes receive a plain pointer, so the container has to outlive the view; TearDown
    // deletes the widgets first.
    context.providers = container.get();
    AppRouterConfig config;
    config.routes = appRoutes(context);
    config.initialLocation = location;
    view = new RouterView;
    window.layout()->addWidget(view);
    // The router is a child of the view and goes with it.
    view->setRouter(new AppRouter(std::move(config), view));
    drainEvents();
  }
  // Needs startAt to have run, as the view is null until then.
  QWidget* page() const { return view->currentPageWidget(); }
  template <class W = QWidget>
  W* onPage(const QString& name) const {
    if (page() == nullptr) return nullptr;
    const QList<W*> found = page()->findChildren<W*>(name);
    // A visible match wins over a hidden one of the same name. If none is visible the first hidden
    // one is returned, which lets a test find the submit spinner and then check that it is hidden.
    // A null result therefore means that the page has no such widget at all.
    for (W* widget : found) {
      if (widget->isVisible()) return widget;
    }
    return found.isEmpty() ? nullptr : found.front();
  }
  // The shown one: a shell builds its content twice while it starts.
  template <class W>
  W* screen() const {
    if (page() == nullptr) return nullptr;
    for (W* found : page()->findChildren<W*>()) {
      if (found->isVisible()) return found;
    }
    // Unlike onPage this gives no hidden widget back, so waiting for a non-null result waits until
    // the screen is really shown.
    return nullptr;
  }
  QStringList texts(const QString& name) const {
    QStringList found;
    if (page() == nullptr) return found;
    for (const QLabel* label : page()->findChildren<QLabel*>(name)) {
      // Asks whether the label would be visible if the page is, so a label inside a hidden section
      // is left out.
      if (label->isVisibleTo(page())) found << label->text();
    }
    return found;
  }
  FakeAiProvider& comfy() { return *fakes.back(); }
  // Writes a small real PNG into the test's own folder, because a completed image job has to copy
  // an existing file into the package.
  QString picture() {
    const QString path = m_root.path() + QStringLiteral("/render.png");
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path);
    return path;
  }
  void typePrompt(const QString& text) {
    auto* field = onPage<QPlainTextEdit>(QStringLiteral("ai-queue-prompt"));
    // In a helper this assertion ends just the helper; the calling test runs on with nothing
    // typed.
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, text);
  }

  QWidget window;
  RouterView* view = nullptr;
  std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
  std::vector<std::shared_ptr<FakeAiProvider>> fakes;
};

// Whether the label of `button` has ink where `spinner` turns: the button
// is grabbed without the spinner, and its fill is what the padding shows.
bool spinnerCoversLetters(QWidget* button, QWidget* spinner) {
  // The spinner is hidden for the grab so that its own strokes don't count as letters, and shown
  // again at once so that the test sees the button as it was.
  spinner->hide();
  const QImage image = button->grab().toImage();
  spinner->show();
  // Six pixels from the left edge at half height lies in the padding, so this pixel gives the fill
  // without any ink of the label.
  const QColor fill = image.pixelColor(6, image.height() / 2);
  // Cut to the image so that no pixel outside it is read. Widget coordinates are used as image
  // pixels, which fits a device pixel ratio of 1.
  const QRect area = spinner->geometry() & image.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Lightness runs from 0 to 255. With a fill of 120, a pixel of 150 passes as fill or soft
      // edge, while one of 170 counts as ink.
      if (std::abs(pixel.lightness() - fill.lightness()) > 40) return true;
    }
  }
  return false;
}

TEST_F(AiScreensTest, JourneyFromTheStudioThroughTheGenerators) {
  const ProjectPackage package = createPackage();
  blockingWait(container->notifier(projectSessionProvider)->openProject(package.projectId()));
  AiGeneratedOutput output;
  output.type = AiOutputType::image;
  output.localPath = picture();
  output.mimeType = QStringLiteral("image/png");
  // This result serves the jobs that follow until it is replaced, so the first submission yields
  // one PNG.
  comfy().setDefaultResult({{output}});
  startAt(QStringLiteral("/dashboard"));

  // "AI Studio" of the desktop shell.
  ASSERT_TRUE(waitUntil([&] { return onPage<QMenu>(QStringLiteral("top-bar-ai-studio-menu")) != nullptr; }));
  for (QAction* action : onPage<QMenu>(QStringLiteral("top-bar-ai-studio-menu"))->actions()) {
    // The entry is matched by its data, not its text, so a changed caption doesn't break the
    // journey.
    if (action->data().toString() == QStringLiteral("ai")) action->trigger();
  }
  ASSERT_TRUE(waitUntil([&] { return screen<AdvancedAiStudioScreen>() != nullptr; }));
  screen<AdvancedAiStudioScreen>()->promptField()->setFocus();
  QTest::keyClicks(screen<AdvancedAiStudioScreen>()->promptField(), QStringLiteral("harbour at night"));
  QTest::mouseClick(screen<AdvancedAiStudioScreen>()->findChild<QPushButton*>(QStringLiteral("ai-studio-image")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    auto* submit = onPage<QPushButton>(QStringLiteral("ai-queue-submit"));
    return submit != nullptr && submit->isVisible();
  }));

  // A submission: spinner and disabled button until the run has ended.
  auto* submit = onPage<QPushButton>(QStringLiteral("ai-queue-submit"));
  QTest::mouseClick(submit, Qt::LeftButton);
  // Gives a wrongly accepted submission the chance to reach the provider; without it the empty
  // list below would prove little.
  drainEvents();
  EXPECT_TRUE(comfy().started.empty()) << "an empty prompt submits nothing";
  typePrompt(QStringLiteral("a lighthouse at dusk"));
  onPage<QComboBox>(QStringLiteral("ai-queue-provider"))->setCurrentText(QStringLiteral("comfyui"));
  // Holding the job keeps the submission running long enough to look at the disabled button and
  // its spinner.
  comfy().holdAll();
  QTest::mouseClick(submit, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return comfy().started.size() == 1 && comfy().isWaiting(comfy().started[0]); }));
  const QString jobId = comfy().started[0];
  EXPECT_FALSE(submit->isEnabled());
  EXPECT_TRUE(onPage(QStringLiteral("ai-queue-submit-spinner"))->isVisible());
  // In the app's theme, whose padding leaves the label no room to move.
  ZelkThemeContext::instance().apply(lightTheme(ZelkThemeVariant::zelkPurple));
  // The new theme has to reach the button's style and layout before the button is grabbed.
  drainEvents();
  EXPECT_FALSE(spinnerCoversLetters(submit, onPage(QStringLiteral("ai-queue-submit-spinner"))))
      << "the spinner turns in the icon's place, beside the label";
  // The theme context is shared by the whole process, so it is put back before the journey goes on
  // and before other tests run.
  ZelkThemeContext::instance().reset();
  drainEvents();
  comfy().release(jobId);
  ASSERT_TRUE(waitUntil([&] { return submit->isEnabled(); }));
  // A successful submission empties the field, so the next typePrompt starts from nothing.
  EXPECT_EQ(onPage<QPlainTextEdit>(QStringLiteral("ai-queue-prompt"))->toPlainText(), QString());
  EXPECT_EQ(shownNotice(&window), QStringLiteral("Image generation submitted."));
  EXPECT_FALSE(onPage(QStringLiteral("ai-queue-submit-spinner"))->isVisible());
  ASSERT_TRUE(waitUntil([&] { return texts(QStringLiteral("ai-job-status")).contains(QStringLiteral("comfyui • completed")); }));
  EXPECT_TRUE(QFileInfo(package.root() + QStringLiteral("/assets/ai/generations/") + jobId + QStringLiteral("/output_1.png")).isFile());

  // A failing job shows its error and a retry that runs it again.
  comfy().failNext(std::make_exception_ptr(StateError(QStringLiteral("no GPU available"))));
  // The retry then succeeds with an empty result, which is enough for "completed" and needs no
  // further file.
  comfy().setDefaultResult({});
  typePrompt(QStringLiteral("a storm"));
  QTest::mouseClick(submit, Qt::LeftButton);
  // The planned failure comes through without a release, although jobs are still being held; the
  // retry further down does wait for one.
  ASSERT_TRUE(waitUntil([&] { return texts(QStringLiteral("ai-job-error")).contains(QStringLiteral("Bad state: no GPU available")); }));
  const QString failed = comfy().started.back();
  auto* retry = onPage<QToolButton>(QStringLiteral("ai-job-retry"));
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->toolTip(), QStringLiteral("Retry ") + failed);
  QTest::mouseClick(retry, Qt::LeftButton);
  // The starts so far are the lighthouse, the failed storm and its retry. The retry must run under
  // the id of the failed job.
  ASSERT_TRUE(waitUntil([&] { return comfy().started.size() == 3 && comfy().isWaiting(failed); }));
  comfy().release(failed);
  // The count of two shows that the retry reused its row: the lighthouse and the storm are
  // completed, and neither a third entry nor the old error is left.
  ASSERT_TRUE(waitUntil([&] { return texts(QStringLiteral("ai-job-error")).isEmpty() && texts(QStringLiteral("ai-job-status")).count(QStringLiteral("comfyui • completed")) == 2; }));

  // Back to the studio, its prompt kept; the video generator offers nothing.
  ASSERT_TRUE(view->router()->canPop());
  view->router()->pop();
  ASSERT_TRUE(waitUntil([&] { return screen<AdvancedAiStudioScreen>() != nullptr; }));
  EXPECT_EQ(screen<AdvancedAiStudioScreen>()->promptField()->toPlainText(), QStringLiteral("harbour at night"));
  QTest::mouseClick(screen<AdvancedAiStudioScreen>()->findChild<QPushButton*>(QStringLiteral("ai-studio-video")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !texts(QStringLiteral("ai-queue-no-provider")).isEmpty(); }));
  EXPECT_EQ(texts(QStringLiteral("ai-queue-no-provider")),
            QStringList{QStringLiteral("No video generation provider is configured yet.")});
  // As onPage also finds hidden widgets, null here means that the submission form was not built,
  // not merely hidden.
  EXPECT_EQ(onPage(QStringLiteral("ai-queue-submission")), nullptr);
  // The two image jobs are listed on the video page as well, so the job list is not narrowed to
  // the kind of generator.
  EXPECT_EQ(texts(QStringLiteral("ai-job-status")).size(), 2);

  // Without a project both generators say so.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  // Both routes are tried because each generator has to give the message by itself, and the router
  // goes straight to them without the studio.
  for (const char* location : {"/ai/image-generator", "/ai/video-generator"}) {
    view->router()->go(QString::fromLatin1(location));
    ASSERT_TRUE(waitUntil([&] {
      return texts(QStringLiteral("ai-queue-message")) == QStringList{QStringLiteral("Open a project to use this AI generator.")};
    })) << location;
  }
}

// The provider settings screen over the in-memory store.
class AiProviderSettingsTest : public AiScreensTest {
 protected:
  // The screen is placed in the window without a router, so the view stays null and the page
  // helpers of the base fixture don't apply. Navigation is recorded in "pushed" and not carried
  // out. The screen loads its settings asynchronously, so callers wait for a card before they use
  // it.
  AiProviderWorkspaceScreen* showSettings() {
    auto* settings = new AiProviderWorkspaceScreen(*container, [this](const QString& location) { pushed << location; });
    window.layout()->addWidget(settings);
    drainEvents();
    return settings;
  }
  QWidget* card(QWidget* settings, const QString& provider) {
    return settings->findChild<QWidget*>(QStringLiteral("ai-provider-") + provider);
  }
  QString line(QWidget* settings, const QString& provider, const QString& which) {
    // A missing card and a missing label give different texts, so a failed comparison tells which
    // of the two was absent.
    QWidget* found = card(settings, provider);
    if (found == nullptr) return QStringLiteral("<no card>");
    auto* label = found->findChild<QLabel*>(QStringLiteral("ai-provider-") + which);
    return label == nullptr ? QStringLiteral("<none>") : label->text();
  }
  // Clicks the card's button and returns the dialog found below the settings screen, or null when
  // the card isn't there. The click returns while the dialog is open, which is what lets the
  // caller fill in its fields.
  AiProviderConfigurationDialog* configure(QWidget* settings, const QString& provider) {
    QWidget* found = card(settings, provider);
    if (found == nullptr) return nullptr;
    QTest::mouseClick(found->findChild<QPushButton*>(QStringLiteral("ai-provider-configure")), Qt::LeftButton);
    drainEvents();
    return settings->findChild<AiProviderConfigurationDialog*>();
  }
  // Reads the vault directly and not through the screen, so a test sees what was really saved.
  QHash<QString, QString> stored() const { return store->values(); }

  QStringList pushed;
};

// One round through the configuration dialog: what the vault holds before, what is entered, which
// button ends it, and what the vault and the card must show afterwards.
struct SettingsCase {
  const char* name;
  QHash<QString, QString> before;
  QString provider;
  QString credential;
  std::optional<QString> endpoint;  // none: left as filled
  std::optional<QString> model;
  // Index into the list of authentication styles; -1 leaves the choice alone, as for providers
  // without such a field.
  int auth = -1;
  bool remove = false;
  bool staysOpen = false;
  QHash<QString, QString> after;
  QString status;
  QString detail;
};

TEST_F(AiProviderSettingsTest, SaveAndRemove) {
  const std::vector<SettingsCase> cases = {
      {"a blank credential keeps the dialog open", {}, "OpenAI", "   ", QStringLiteral("https://gw.example/v1"), {}, -1,
       false, true, {}, "Not configured", "https://api.openai.com/v1 · gpt-5"},
      {"padded values are stored trimmed, empty fields delete their keys",
       {{"ai.gemini.endpoint", "https://old.example"}, {"ai.gemini.model", "old-model"}},
       "Gemini", "  gm-key  ", QString(), QStringLiteral("  "), 1, false, false,
       {{"ai.gemini.api_key", "gm-key"}, {"ai.gemini.auth", "bearer"}},
       "Credential configured", "https://generativelanguage.googleapis.com/v1beta · gemini-flash-lite-latest"},
      {"a local endpoint is stored trimmed", {}, "Ollama", "", QStringLiteral(" http://127.0.0.1:9999 "), {}, -1, false,
       false, {{"ai.ollama.endpoint", "http://127.0.0.1:9999"}}, "Local endpoint", "http://127.0.0.1:9999"},
      {"remove is offered for a local provider with nothing stored", {}, "ComfyUI", "", {}, {}, -1, true, false, {},
       "Local endpoint", "http://127.0.0.1:8188"},
      {"remove of a local endpoint shows the default again", {{"ai.ollama.endpoint", "http://127.0.0.1:7"}}, "Ollama",
       "", {}, {}, -1, true, false, {}, "Local endpoint", "http://127.0.0.1:11434"},
  };
  for (const SettingsCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    // Stored before the screen is made, since the screen reads its settings when it loads.
    for (auto it = entry.before.begin(); it != entry.before.end(); ++it) blockingWait(store->write(it.key(), it.value()));
    auto* settings = showSettings();
    ASSERT_TRUE(waitUntil([&] { return card(settings, entry.provider) != nullptr; }));
    AiProviderConfigurationDialog* dialog = configure(settings, entry.provider);
    ASSERT_NE(dialog, nullptr);
    // Local providers have no credential field, so these checks and the typing are skipped for
    // them.
    if (auto* credential = dialog->findChild<QLineEdit*>(QStringLiteral("ai-provider-credential"))) {
      EXPECT_EQ(credential->text(), QString());
      EXPECT_EQ(credential->echoMode(), QLineEdit::Password);
      EXPECT_TRUE(credential->inputMethodHints() & Qt::ImhSensitiveData);
      QTest::keyClicks(credential, entry.credential);
    }
    // An absent value leaves the field as the dialog filled it, while a present but empty one
    // clears it. The Gemini case clears the endpoint and gives a blank model: both old keys are
    // deleted, and the card shows the defaults again.
    if (entry.endpoint) dialog->findChild<QLineEdit*>(QStringLiteral("ai-provider-endpoint"))->setText(*entry.endpoint);
    if (entry.model) dialog->findChild<QLineEdit*>(QStringLiteral("ai-provider-model"))->setText(*entry.model);
    if (entry.auth >= 0) dialog->findChild<QComboBox*>(QStringLiteral("ai-provider-auth"))->setCurrentIndex(entry.auth);
    const QString button = entry.remove ? QStringLiteral("ai-provider-remove") : QStringLiteral("ai-provider-save");
    ASSERT_NE(dialog->findChild<QPushButton*>(button), nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(dialog->isVisible() && settings->findChild<AiProviderConfigurationDialog*>() == dialog, entry.staysOpen);
    // A dialog that stayed open is cancelled, which must store nothing either: the vault is
    // compared after this.
    if (entry.staysOpen) dialog->reject();
    drainEvents();
    // The whole vault is compared, so a key left behind or written in addition fails the case as
    // well as a wrong value.
    EXPECT_EQ(stored(), entry.after);
    EXPECT_EQ(line(settings, entry.provider, QStringLiteral("status")), entry.status);
    EXPECT_EQ(line(settings, entry.provider, QStringLiteral("detail")), entry.detail);
    EXPECT_EQ(shownNotice(&window), QString());
    // The screen goes before the vault is emptied, so each case starts with a new screen over an
    // empty store.
    delete settings;
    drainEvents();
    // keys() returns a list of its own, so removing entries doesn't disturb the loop.
    for (const QString& key : stored().keys()) blockingWait(store->remove(key));
  }
}

// Enter in the endpoint the dialog focused saves what was typed, whether
// the row also offers Remove or not; it never lands on Cancel or Remove.
TEST_F(AiProviderSettingsTest, EnterInTheFocusedEndpointSavesTheTypedUrl) {
  // Installs the application's handling of keys in dialogs, which the test needs for Return to act
  // as it does in the app.
  installDialogKeys(QCoreApplication::instance());
  // The two rounds differ in whether an endpoint is stored beforehand, and so in the buttons the
  // dialog offers.
  for (const bool configured : {false, true}) {
    SCOPED_TRACE(configured ? "configured" : "not configured");
    if (configured) blockingWait(store->write(QStringLiteral("ai.ollama.endpoint"), QStringLiteral("http://127.0.0.1:7")));
    auto* settings = showSettings();
    // Qt reports a focus widget just for the active window, so the wait for the focus below would
    // otherwise not end well.
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return card(settings, QStringLiteral("Ollama")) != nullptr; }));
    AiProviderConfigurationDialog* dialog = configure(settings, QStringLiteral("Ollama"));
    ASSERT_NE(dialog, nullptr);
    auto* endpoint = dialog->findChild<QLineEdit*>(QStringLiteral("ai-provider-endpoint"));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == endpoint; })) << "the first field takes the focus";
    // The field already holds an address; selecting it makes the typed one replace it and not join
    // it.
    endpoint->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("http://127.0.0.1:9999"));
    // The key goes to whatever has the focus, not to the endpoint by name, so a focus that
    // wandered to a button would show in the stored value.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(stored(), (QHash<QString, QString>{{"ai.ollama.endpoint", "http://127.0.0.1:9999"}}));
    delete settings;
    drainEvents();
    for (const QString& key : stored().keys()) blockingWait(store->remove(key));
  }
}

TEST_F(AiProviderSettingsTest, ConnectionTestsAndRemovalKeepTheLastResult) {
  FakeOpenAiServer openai;
  // Three entries in "data" are what the card later reports as three discovered models.
  openai.http().setReply(FakeOpenAiServer::kModels,
                         {200, R"({"data":[{"id":"a"},{"id":"b"},{"id":"c"}]})", "application/json"});
  openai.configure(*store);
  FakeGeminiServer gemini;
  gemini.http().setReply(FakeGeminiServer::kModels,
                         {401, R"({"error":{"message":"API key not valid."}})", "application/json"});
  gemini.configure(*store);
  auto* settings = showSettings();
  ASSERT_TRUE(waitUntil([&] { return card(settings, QStringLiteral("OpenAI")) != nullptr; }));

  QTest::mouseClick(card(settings, QStringLiteral("OpenAI"))->findChild<QPushButton*>(QStringLiteral("ai-provider-test")),
                    Qt::LeftButton);
  // Checked straight after the click, with no wait in between: the card must say that it is
  // testing before the reply can arrive.
  EXPECT_EQ(line(settings, QStringLiteral("OpenAI"), QStringLiteral("detail")), QStringLiteral("Testing..."));
  ASSERT_TRUE(waitUntil([&] {
    return line(settings, QStringLiteral("OpenAI"), QStringLiteral("detail")) == QStringLiteral("Connected (3 models discovered)");
  }));
  QTest::mouseClick(card(settings, QStringLiteral("Gemini"))->findChild<QPushButton*>(QStringLiteral("ai-provider-test")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    return line(settings, QStringLiteral("Gemini"), QStringLiteral("detail")).startsWith(QStringLiteral("Connection failed"));
  }));
  // The message inside the reply's JSON is shown with the provider and the HTTP status before it,
  // not the raw body.
  EXPECT_EQ(line(settings, QStringLiteral("Gemini"), QStringLiteral("detail")),
            QStringLiteral("Connection failed: Bad state: Gemini request failed with HTTP 401: API key not valid."));

  // Removing OpenAI keeps its last result under "Not configured".
  AiProviderConfigurationDialog* dialog = configure(settings, QStringLiteral("OpenAI"));
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ai-provider-remove")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return line(settings, QStringLiteral("OpenAI"), QStringLiteral("status")) == QStringLiteral("Not configured"); }));
  EXPECT_EQ(line(settings, QStringLiteral("OpenAI"), QStringLiteral("detail")), QStringLiteral("Connected (3 models discovered)"));
  // Without a key there is nothing to test with, so the button is gone, although the result of the
  // last test still stands.
  EXPECT_EQ(card(settings, QStringLiteral("OpenAI"))->findChild<QPushButton*>(QStringLiteral("ai-provider-test")), nullptr);
  // Removal takes the endpoint and the model along with the key.
  for (const QString& key : {AiSettingKeys::openAiApiKey, AiSettingKeys::openAiEndpoint, AiSettingKeys::openAiModel}) {
    EXPECT_FALSE(stored().contains(key)) << key.toStdString();
  }

  QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("ai-providers-mcp")), Qt::LeftButton);
  EXPECT_EQ(pushed, QStringList{QStringLiteral("/ai/mcp-servers")});
}

TEST_F(AiProviderSettingsTest, StoreFailuresAreShown) {
  // Without preferences every setting is read from the vault, so a vault
  // that fails throughout leaves only the error to show.
  store->failAlways(QStringLiteral("vault locked"));
  auto* settings = showSettings();
  ASSERT_TRUE(waitUntil([&] { return settings->findChild<QLabel*>(QStringLiteral("ai-providers-error"))->isVisible(); }));
  EXPECT_TRUE(settings->findChild<QLabel*>(QStringLiteral("ai-providers-error"))
                  ->text()
                  .startsWith(QStringLiteral("Could not load provider settings: ")));
  EXPECT_TRUE(settings->findChild<QLabel*>(QStringLiteral("ai-providers-error"))->text().contains(QStringLiteral("vault locked")));
  // From here the vault answers again, so the retry can load the cards that the failure had kept
  // away.
  store->failAlways(QString());
  QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("ai-providers-retry")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return card(settings, QStringLiteral("Ollama")) != nullptr; }));

  AiProviderConfigurationDialog* dialog = configure(settings, QStringLiteral("Ollama"));
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QLineEdit*>(QStringLiteral("ai-provider-endpoint"))->setText(QStringLiteral("http://127.0.0.1:5"));
  // Set once the dialog is open, so the single failure meets the save and not the loading of the
  // settings.
  store->failNext(QStringLiteral("vault locked"));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ai-provider-save")), Qt::LeftButton);
  // A failed save is reported as a notice, whereas a failed load is shown in the page with a
  // retry.
  ASSERT_TRUE(waitUntil([&] { return shownNotice(&window).startsWith(QStringLiteral("Could not save settings: ")); }));
  EXPECT_TRUE(shownNotice(&window).contains(QStringLiteral("vault locked")));
}

// Where no keyring is reachable the page still works: every setting but the
// API keys shows and saves (into the preferences), and only the key field
// says why keys cannot be kept. No key is written anywhere.
TEST_F(AiProviderSettingsTest, WorksWithoutAKeyring) {
  auto vault = std::make_shared<InMemoryCredentialStore>();
  vault->failAlways(QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY"));
  auto preferences = std::make_shared<FakePreferences>();
  preferences->values.insert(AiSettingKeys::ollamaEndpoint, QStringLiteral("http://127.0.0.1:7"));
  // A container of its own replaces the fixture's, which has no preferences and would send each
  // setting to the vault.
  ProviderContainer keyless({credentialStoreProvider.overrideWithValue(std::static_pointer_cast<CredentialStore>(vault)),
                             userPreferencesProvider.overrideWithValue(std::static_pointer_cast<Preferences>(preferences))});
  auto* settings = new AiProviderWorkspaceScreen(keyless, {});
  window.layout()->addWidget(settings);
  ASSERT_TRUE(waitUntil([&] { return card(settings, QStringLiteral("Gemini")) != nullptr; }));
  // The vault fails throughout, yet the page must not report an error, because the preferences can
  // still answer.
  EXPECT_FALSE(settings->findChild<QLabel*>(QStringLiteral("ai-providers-error"))->isVisible());
  EXPECT_EQ(line(settings, QStringLiteral("Gemini"), QStringLiteral("status")), QStringLiteral("Not configured"));
  EXPECT_EQ(line(settings, QStringLiteral("Ollama"), QStringLiteral("detail")), QStringLiteral("http://127.0.0.1:7"));

  AiProviderConfigurationDialog* dialog = configure(settings, QStringLiteral("Gemini"));
  ASSERT_NE(dialog, nullptr);
  auto* credential = dialog->findChild<QLineEdit*>(QStringLiteral("ai-provider-credential"));
  EXPECT_FALSE(credential->isEnabled());
  QStringList notes;
  for (QLabel* label : dialog->findChildren<QLabel*>()) notes << label->text();
  // The reason replaces the usual note about the vault; showing both would contradict each other.
  EXPECT_TRUE(notes.contains(kAiKeysNeedKeyring));
  EXPECT_FALSE(notes.contains(QStringLiteral("Stored in the operating system credential vault.")));
  // A disabled field refuses typing but still accepts setText. This puts a key into it all the
  // same, to show that saving leaves it out.
  credential->setText(QStringLiteral("typed anyway"));
  dialog->findChild<QLineEdit*>(QStringLiteral("ai-provider-endpoint"))->setText(QStringLiteral(" https://gw.example/v1 "));
  dialog->findChild<QLineEdit*>(QStringLiteral("ai-provider-model"))->setText(QStringLiteral("gemini-pro"));
  dialog->findChild<QComboBox*>(QStringLiteral("ai-provider-auth"))->setCurrentIndex(1);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ai-provider-save")), Qt::LeftButton);
  // The card shows the trimmed endpoint and the model once the save is through, so the stored
  // values can be compared after this.
  ASSERT_TRUE(waitUntil([&] {
    return line(settings, QStringLiteral("Gemini"), QStringLiteral("detail")) == QStringLiteral("https://gw.example/v1 · gemini-pro");
  }));
  EXPECT_EQ(shownNotice(&window), QString());
  EXPECT_EQ(preferences->values.value(AiSettingKeys::geminiEndpoint).toString(), QStringLiteral("https://gw.example/v1"));
  EXPECT_EQ(preferences->values.value(AiSettingKeys::geminiModel).toString(), QStringLiteral("gemini-pro"));
  EXPECT_EQ(preferences->values.value(AiSettingKeys::geminiAuth).toString(), QStringLiteral("bearer"));
  EXPECT_FALSE(preferences->values.contains(AiSettingKeys::geminiApiKey));
  // Neither store may hold the key: the line above checks the preferences, this one the vault.
  EXPECT_TRUE(vault->values().isEmpty());
  // Deleted here because the screen uses the local container, which ends with this test; TearDown
  // would delete the screen too late.
  delete settings;
  drainEvents();
}

}  // namespace
}  // namespace zelk::testing
