// The AI studio, the generators over a project holding jobs in each state,
// "/ai/history", and the provider settings with one configured provider, one
// connection result and the configuration dialog open.
#include "ai/ai_test_support.h"
#include "core/security/credential_store_provider.h"
#include "features/ai/application/ai_generation_runtime_provider.h"
#include "features/ai/presentation/advanced_ai_studio_screen.h"
#include "features/ai/presentation/ai_generation_gallery_screen.h"
#include "features/ai/presentation/ai_prompt_composer_screen.h"
#include "features/ai/presentation/generation_gallery_model.h"
#include "features/ai/presentation/generation_promotion_dialog.h"
#include "features/ai/presentation/ai_generation_queue_screen.h"
#include "features/ai/presentation/ai_provider_workspace_screen.h"
#include "features/ai/application/generation_gallery_providers.h"
#include "features/ai/presentation/project_ai_generation_gallery_screen.h"
#include "core/errors.h"
#include "support/async/held_provider.h"
#include "shell/shell_tour_fixture.h"
#include "support/ai/fake_ai_servers.h"
#include "core/platform/text_scale.h"
#include "support/fake_preferences.h"
#include "support/in_memory_credential_store.h"
#include "support/tour/tour_scenes.h"
#include "core/time/clock.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace zelk::testing {
namespace {

// Holds what the scenes share: a container with four scripted providers in place of real ones, the
// credential store, and a sample project opened when a scene first needs it. The scenes' lambdas
// keep a reference to this object.
struct AiTour : TourFixture, ShellTest {
  using ShellTest::container;

  AiTour() {
    // The setup carries plain pointers to the timers and the clock, so both have to outlive the
    // container. `store` and `fakes` are ready here although they are declared further down,
    // because member initializers run before this body.
    AiGenerationRuntimeSetup runtime;
    runtime.store = store;
    runtime.timers = &m_timers;
    runtime.clock = &m_clock;
    runtime.downloadFolder = m_root.path() + QStringLiteral("/downloads");
    for (const char* id : {"openai", "gemini", "ollama", "comfyui"}) {
      fakes.push_back(std::make_shared<FakeAiProvider>(QString::fromLatin1(id)));
    }
    // Ignores the settings and returns the same four objects on each call, so a hold or release
    // through `fakes` acts on the very providers the runtime was given.
    runtime.makeProviders = [fakes = fakes](const AiProviderSettings&, const AiProviderEnvironment&) {
      return std::vector<std::shared_ptr<AiProvider>>(fakes.begin(), fakes.end());
    };
    // The runtime setup and credentialStoreProvider get the same store object, so both work from
    // one set of credentials.
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
        projectSessionManagerProvider.overrideWithValue(manager),
        openProjectPackageFromSession(),
        aiGenerationRuntimeSetupProvider.overrideWithValue(runtime),
        credentialStoreProvider.overrideWithValue(std::static_pointer_cast<CredentialStore>(store)),
    });
    openai.configure(*store);
  }
  ~AiTour() override {
    // Pending events run while the container and the project still exist. The project is then
    // closed through the container, which has to happen before the members are destroyed.
    drainEvents();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
  }

  // A sample project whose jobs stand in each state; the running one was
  // written after the runtime opened, so recovery leaves it as it is.
  void openSample() {
    // Several scenes call this; the guard makes later calls do nothing, so the four jobs are
    // written once.
    if (session) return;
    session = blockingWait(container->notifier(projectSessionProvider)->openProject(createPackage().projectId()));
    blockingWait(container->future(aiGenerationRuntimeProvider));
    // The rows go in through a repository over the session's database and not through the queue,
    // so no step here starts the queued job.
    GenerationRepository jobs(session->database());
    const QString project = session->manifest().projectId();
    DateTime at = DateTime::localFromFields(2025, 3, 7, 12);
    const struct {
      const char* id;
      const char* provider;
      GenerationJobStatus status;
      // Null for a job without an error. The one text given is long and contains markup and an
      // ampersand, so a label that took it for rich text would show bold and italic words instead
      // of the literal characters.
      const char* error;
    } rows[] = {
        {"5b1c-lighthouse-dusk", "comfyui", GenerationJobStatus::completed, nullptr},
        {"7e02-storm-over-salt-road", "openai", GenerationJobStatus::failed,
         "Bad state: OpenAI request failed with HTTP 429: <b>Ash</b> & <i>Ember</i> reached the rate limit for "
         "gpt-image-1 in organization. "
         "Please try again in 20s, or reduce the number of images you ask for at once."},
        {"9a41-harbour-market", "comfyui", GenerationJobStatus::running, nullptr},
        {"c3d8-ilse-portrait", "openai", GenerationJobStatus::queued, nullptr},
    };
    for (const auto& row : rows) {
      GenerationJob job;
      job.jobId = QString::fromLatin1(row.id);
      job.projectId = project;
      job.providerId = QString::fromLatin1(row.provider);
      job.promptHistoryId = QStringLiteral("history-") + job.jobId;
      job.createdAt = at;
      // 60,000,000 microseconds are one minute, so the jobs are created at 12:00, 12:01, 12:02 and
      // 12:03 and have a definite order in time.
      at = at.addMicroseconds(60'000'000);
      blockingWait(jobs.saveJob(job));
      // The queued job stays as saveJob() wrote it. Of the other three, only the failed one gets
      // an error text and only the completed one the value 1.0.
      if (row.status != GenerationJobStatus::queued) {
        blockingWait(jobs.updateStatus(job.jobId, row.status,
                                       row.error ? std::optional<QString>(QString::fromUtf8(row.error)) : std::nullopt,
                                       row.status == GenerationJobStatus::completed ? std::optional<double>(1.0)
                                                                                    : std::nullopt));
      }
    }
  }

  QString scratch() const { return m_root.path(); }

  // A computer without a keyring: the vault fails, the preferences work.
  ProviderContainer& keyless() {
    // Built on the first call and then reused, so both scenes without a keyring share one
    // container. The tour owns it, and the returned reference is good only while the tour lives.
    if (!m_keyless) {
      auto vault = std::make_shared<InMemoryCredentialStore>();
      vault->failAlways(QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY"));
      auto preferences = std::make_shared<FakePreferences>();
      preferences->values.insert(QStringLiteral("ai.gemini.endpoint"), QStringLiteral("https://gateway.example/v1beta"));
      preferences->values.insert(QStringLiteral("ai.ollama.endpoint"), QStringLiteral("http://127.0.0.1:11500"));
      m_keyless = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
          credentialStoreProvider.overrideWithValue(std::static_pointer_cast<CredentialStore>(vault)),
          userPreferencesProvider.overrideWithValue(std::static_pointer_cast<Preferences>(preferences))});
    }
    return *m_keyless;
  }

  // "/ai/gallery" over outputs the provider gives as `outputs`; the screen
  // keeps its own container.
  static QWidget* projectGallery(ProviderOverride outputs) {
    auto providers = std::make_shared<ProviderContainer>(std::vector<ProviderOverride>{std::move(outputs)});
    auto* screen = new ProjectAiGenerationGalleryScreen(*providers, {});
    // The slot does nothing; its capture is what matters. It holds the container until the
    // connection goes away with the screen, so the reference passed to the screen stays valid
    // through the screen's own destructor.
    QObject::connect(screen, &QObject::destroyed, [providers] {});
    return inFrame(screen, QSize(1280, 760));
  }

  // Every provider's answers are held back once the scene asks, so a
  // submission stays in flight.
  void holdGenerations() {
    // FakeAiProvider has no call that undoes holdAll(), so requests made after
    // releaseGenerations() are held as well.
    for (const auto& fake : fakes) fake->holdAll();
  }
  void releaseGenerations() {
    for (const auto& fake : fakes) {
      // `started` also lists requests that were answered or cancelled long ago. The isWaiting()
      // check skips them, because release() fails the test for an id that is not waiting.
      for (const QString& request : fake->started) {
        if (fake->isWaiting(request)) fake->release(request);
      }
    }
    drainEvents();
  }

  std::vector<std::shared_ptr<FakeAiProvider>> fakes;
  std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
  // A member because the loading scene needs it twice: its build step overrides the outputs with
  // it, and its last step releases it.
  HeldLoad<std::vector<GenerationGalleryItem>> heldOutputs;
  std::unique_ptr<ProviderContainer> m_keyless;
  FakeOpenAiServer openai;
  std::shared_ptr<ProjectSession> session;

 private:
  // gtest declares TestBody() pure virtual; the empty body lets the tour be created as an ordinary
  // object, outside a TEST_F.
  void TestBody() override {}
};

// A small picture of a dusk sky over a sea with a sun, in the given hues.
QString samplePicture(const QString& path, int hue) {
  // A new QImage has undefined pixels. The two rectangles below, rows 0 to 239 and 240 to 359,
  // cover it completely, so no separate fill is needed.
  QImage image(480, 360, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 240);
  sky.setColorAt(0, QColor::fromHsv(hue, 150, 110));
  // Hues are angles below 360, so each sum is wrapped. For hue 300 the lower sky gets 330, the sea
  // 490 - 360 = 130 and the sun 340.
  sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 120, 235));
  painter.fillRect(0, 0, 480, 240, sky);
  painter.fillRect(0, 240, 480, 120, QColor::fromHsv((hue + 190) % 360, 140, 90));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromHsv((hue + 40) % 360, 90, 255));
  // The sun's centre is 20 pixels above the horizon at 240 and its radius is 46, so it reaches
  // down to 266. It is drawn after the sea and therefore lies over it.
  painter.drawEllipse(QPointF(300, 220), 46, 46);
  painter.setBrush(QColor(20, 24, 30));
  // The tower runs from 130 down to 130 + 110 = 240 and so stands on the horizon; the triangle
  // below forms its roof.
  painter.drawRect(110, 130, 22, 110);
  painter.drawPolygon(QPolygonF({QPointF(104, 132), QPointF(138, 132), QPointF(121, 108)}));
  painter.end();
  image.save(path, "PNG");
  return path;
}

// Every tile on screen has its picture or its broken box.
bool galleryPainted(QWidget* root) {
  auto* gallery = root->findChild<AiGenerationGalleryScreen*>();
  if (gallery == nullptr) return false;
  // repaint() paints at once instead of queuing an update, so the states read below are those
  // after a paint.
  gallery->grid()->viewport()->repaint();
  GenerationGalleryModel* model = gallery->model();
  const QRect visible = gallery->grid()->viewport()->rect();
  for (int row = 0; row < model->rowCount(); ++row) {
    // Tiles outside the viewport are skipped, so the scene does not wait for pictures that nobody
    // can see.
    if (!gallery->grid()->visualRect(model->index(row)).intersects(visible)) continue;
    const auto state = model->pictureState(row);
    // Both end states count. With any other state the answer is false, and a later call has to
    // look again.
    if (state != GenerationGalleryModel::Picture::image && state != GenerationGalleryModel::Picture::broken) return false;
  }
  return true;
}

AiGenerationGalleryScreen* sampleGallery(AiTour& tour) {
  // Two scenes call this, and each call writes the same files again into the same folder.
  const QString folder = tour.scratch() + QStringLiteral("/gallery");
  QDir().mkpath(folder);
  const struct {
    const char* id;
    // Negative for an item whose picture is not to be written; the item is added to the list all
    // the same.
    int hue;
  } samples[] = {{"5b1c-lighthouse-dusk-0", 210}, {"5b1c-lighthouse-dusk-1", 260}, {"9a41-harbour-market-0", 20},
                 {"c3d8-ilse-portrait-0", -1},   {"e7f0-salt-road-storm-0", 180}, {"e7f0-salt-road-storm-1", 300}};
  std::vector<GenerationGalleryItem> items;
  for (const auto& sample : samples) {
    const QString id = QString::fromLatin1(sample.id);
    // The portrait's file was deleted: its tile shows the broken box.
    const QString file = folder + QLatin1Char('/') + id + QStringLiteral(".png");
    if (sample.hue >= 0) samplePicture(file, sample.hue);
    items.push_back({id, file, QStringLiteral("image"), {}, {}});
  }
  const auto nothing = [](const GenerationGalleryItem&) {};
  return new AiGenerationGalleryScreen(std::move(items), nothing, nothing);
}

// A missing widget counts as not shown. isVisible() also needs every parent to be shown, so this
// stays false until the window is up.
bool shown(QWidget* root, const char* name) {
  auto* widget = root->findChild<QWidget*>(QLatin1String(name));
  return widget != nullptr && widget->isVisible();
}

// The count matches the four rows written by openSample(), so the two have to change together. A
// fifth job, such as a submission adds, makes this false.
bool showsJobs(QWidget* root) {
  const QList<QLabel*> statuses = root->findChildren<QLabel*>(QStringLiteral("ai-job-status"));
  return statuses.size() == 4 && statuses.front()->isVisible();
}

// Builds a scene that is ready once the sample jobs are listed. `prompt` is captured as a bare
// pointer and read when the scene is built, so it has to be a string literal or live equally long.
TourScene generator(AiTour& tour, const char* name, PromptTarget target, const char* prompt) {
  return {QString::fromLatin1(name),
          [&tour, target, prompt] {
            // The project has to be open before the screen is created over the container.
            tour.openSample();
            auto* screen = new AiGenerationQueueScreen(*tour.container, target,
                                                       {QStringLiteral("openai"), QStringLiteral("comfyui")}, {});
            if (auto* field = screen->findChild<QPlainTextEdit*>(QStringLiteral("ai-queue-prompt"))) {
              field->setPlainText(QString::fromUtf8(prompt));
            }
            return inFrame(screen, QSize(1280, 760));
          },
          showsJobs};
}

// The image generator with its prompt sent and the provider not yet
// answering: the button is off and its spinner turns.
TourScene submitting(AiTour& tour) {
  // Takes over the build step of the plain generator scene, replaces its readiness check and adds
  // a last step.
  TourScene scene = generator(tour, "ai-image-generator-submitting", PromptTarget::image,
                              "Harbour market at dawn, gulls over the stalls");
  // Shared rather than captured by value, so the flag survives between calls and is common to all
  // copies of the lambda.
  auto sent = std::make_shared<bool>(false);
  scene.ready = [&tour, sent](QWidget* root) {
    auto* submit = root->findChild<QAbstractButton*>(QStringLiteral("ai-queue-submit"));
    if (!*sent) {
      // click() does nothing on a disabled button, so the prompt is sent only once the button is
      // enabled and the jobs are listed.
      if (!showsJobs(root) || submit == nullptr || !submit->isEnabled()) return false;
      *sent = true;
      // The hold has to come before the click; otherwise the fake provider could answer at once
      // and the busy state would be gone.
      tour.holdGenerations();
      submit->click();
      // The click's effect is checked from the next call on. By then `sent` is set, so
      // showsJobs(), which would fail with a fifth job, is no longer asked.
      return false;
    }
    return !submit->isEnabled() && shown(root, "ai-queue-submit-spinner");
  };
  // Answers the held request so that the generation does not stay in flight after the scene.
  scene.after = [&tour] { tour.releaseGenerations(); };
  return scene;
}

std::vector<TourScene> aiScenes(AiTour& tour) {
  // Each pointer is shared by the readiness check that opens a dialog and the last step that
  // closes it. QPointer turns null when its dialog is deleted, so neither step touches a dead one.
  auto dialog = std::make_shared<QPointer<QDialog>>();
  auto promotion = std::make_shared<QPointer<QDialog>>();
  auto keylessDialog = std::make_shared<QPointer<QDialog>>();
  return {
      {"ai-composer-placeholder",
       [] {
         auto* composer = new AiPromptComposerScreen(SystemClock::instance());
         composer->generatePrompt();
         return inFrame(composer, QSize(1280, 760));
       }},
      {"ai-composer-narrow-modified",
       [] {
         auto* composer = new AiPromptComposerScreen(SystemClock::instance());
         composer->generatePrompt();
         // The text is replaced after generatePrompt(), so the field no longer holds what was
         // generated.
         composer->promptField()->setPlainText(
             QStringLiteral("Ilse at the harbour wall at dusk, storm light from the west, salt-stiff coat, "
                            "lantern in her left hand; keep the scar over the right brow."));
         for (const char* key : {"ai-composer-flag-weapon", "ai-composer-flag-timeline"}) {
           if (auto* box = composer->findChild<QAbstractButton*>(QString::fromLatin1(key))) box->click();
         }
         return inFrame(composer, QSize(600, 900));
       }},
      {"ai-gallery-empty", [] { return inFrame(new AiGenerationGalleryScreen, QSize(1280, 760)); }},
      {"ai-gallery-loading",
       [&tour] { return AiTour::projectGallery(tour.heldOutputs.overriding(projectGenerationOutputsProvider)); },
       [](QWidget* root) { return shown(root, "ai-gallery-loading"); }, [&tour] { tour.heldOutputs.release(); }},
      {"ai-gallery-failed",
       [] {
         // The load fails by itself, so unlike the loading scene this one has nothing to release
         // afterwards.
         return AiTour::projectGallery(failingLoad(
             projectGenerationOutputsProvider,
             StateError(QStringLiteral("The outputs folder could not be read: Permission denied"))));
       },
       [](QWidget* root) { return shown(root, "ai-gallery-error"); }},
      {"ai-gallery-samples", [&tour] { return inFrame(sampleGallery(tour), QSize(1280, 760)); }, galleryPainted},
      {"ai-gallery-promotion-dialog", [&tour] { return inFrame(sampleGallery(tour), QSize(1280, 760)); },
       [promotion](QWidget* root) {
         // Works in steps over several calls: wait for the pictures, open the dialog and return
         // false, then report ready once the dialog is visible. The stored pointer keeps a second
         // dialog from being opened.
         if (!galleryPainted(root)) return false;
         if (*promotion) return (*promotion)->isVisible();
         auto* dialog = new GenerationPromotionDialog(QStringLiteral("5b1c-lighthouse-dusk-0"), false, root->window());
         dialog->findChild<QLineEdit*>(QStringLiteral("generation-promotion-owner"))->setText(QStringLiteral("ilse"));
         // open() returns at once, while exec() would block here until the dialog was closed and
         // the check could never be called again.
         dialog->open();
         *promotion = dialog;
         return false;
       },
       [promotion] {
         // The pointer is still null if the pictures were never ready and no dialog was opened.
         if (*promotion) (*promotion)->reject();
       }},
      {"ai-studio",
       [] {
         auto* studio = new AdvancedAiStudioScreen({}, {});
         studio->promptField()->setPlainText(QStringLiteral("A lighthouse keeper's daughter at dusk, salt wind, "
                                                            "lantern light on wet stone"));
         return inFrame(studio, QSize(1280, 760));
       }},
      generator(tour, "ai-image-generator", PromptTarget::image, "Harbour market at dawn, gulls over the stalls"),
      generator(tour, "ai-video-generator", PromptTarget::video, ""),
      generator(tour, "ai-history", PromptTarget::image, ""),
      {"ai-providers-configure-dialog",
       [&tour] { return inFrame(new AiProviderWorkspaceScreen(*tour.container, {}), QSize(1280, 760)); },
       [dialog](QWidget* root) {
         auto* openai = root->findChild<QWidget*>(QStringLiteral("ai-provider-OpenAI"));
         if (openai == nullptr) return false;
         auto* detail = openai->findChild<QLabel*>(QStringLiteral("ai-provider-detail"));
         // The first call starts the connection test, and calls during "Testing..." only wait. Any
         // other text that does not begin with "Connected" clicks again, so a failed test is
         // repeated.
         if (!detail->text().startsWith(QStringLiteral("Connected"))) {
           if (detail->text() != QStringLiteral("Testing...")) {
             openai->findChild<QPushButton*>(QStringLiteral("ai-provider-test"))->click();
           }
           return false;
         }
         if (*dialog) return (*dialog)->isVisible();
         // Reached only after the connection result is in place, so the picture has both that
         // result and the dialog. The dialog is then looked up among the children of `root`, since
         // the click returns no pointer to it.
         root->findChild<QWidget*>(QStringLiteral("ai-provider-Gemini"))
             ->findChild<QPushButton*>(QStringLiteral("ai-provider-configure"))
             ->click();
         *dialog = root->findChild<AiProviderConfigurationDialog*>();
         return false;
       },
       [dialog] {
         if (*dialog) (*dialog)->reject();
       }},
      {"ai-providers-no-keyring",
       [&tour] { return inFrame(new AiProviderWorkspaceScreen(tour.keyless(), {}), QSize(1280, 760)); },
       [](QWidget* root) { return root->findChild<QWidget*>(QStringLiteral("ai-provider-Gemini")) != nullptr; }},
      {"ai-providers-no-keyring-dialog",
       [&tour] { return inFrame(new AiProviderWorkspaceScreen(tour.keyless(), {}), QSize(1280, 760)); },
       [keylessDialog](QWidget* root) {
         // The same steps as in the configuration scene above, but without a connection test
         // first.
         if (*keylessDialog) return (*keylessDialog)->isVisible();
         auto* gemini = root->findChild<QWidget*>(QStringLiteral("ai-provider-Gemini"));
         if (gemini == nullptr) return false;
         gemini->findChild<QPushButton*>(QStringLiteral("ai-provider-configure"))->click();
         *keylessDialog = root->findChild<AiProviderConfigurationDialog*>();
         return false;
       },
       [keylessDialog] {
         if (*keylessDialog) (*keylessDialog)->reject();
       }},
      // Last: the submission adds a job to the sample project.
      submitting(tour),
  };
}

// The list is passed as a function because its lambdas refer to the tour they were made for; that
// tour has to outlive them.
const TourScenes<AiTour> kAiScenes("ai", aiScenes);

}  // namespace
}  // namespace zelk::testing
