// The generation gallery of the open project through the real route table:
// its tiles, the promotion dialog, "Use as Reference" with its consistency
// review read back with the sqlite3 shell, "Compare with Primary", and a
// journey from the module hub over a job the fake provider completed.
#include "ai_test_support.h"
#include "app/modules/module_hub_screen.h"
#include "app/modules/module_tile.h"
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/route_location.h"
#include "app/router/router_view.h"
#include "core/domain/project_model.h"
#include "core/platform/paths.h"
#include "database/project/daos/reference_dao.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_notice.h"
#include "features/ai/application/ai_generation_runtime_provider.h"
#include "features/ai/application/generation_gallery_providers.h"
#include "features/ai/presentation/ai_generation_gallery_screen.h"
#include "features/ai/presentation/ai_prompt_composer_screen.h"
#include "features/ai/presentation/generation_gallery_model.h"
#include "features/ai/presentation/generation_promotion_dialog.h"
#include "features/ai/presentation/project_ai_generation_gallery_screen.h"
#include "features/references/application/reference_import_service.h"
#include "features/references/presentation/reference_comparison_screen.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_session.h"
#include "shell/shell_fixture.h"
#include "support/in_memory_credential_store.h"
#include "support/sqlite_shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace zelk::testing {
namespace {

using Picture = GenerationGalleryModel::Picture;

// Reads the text of the first label inside the notice currently on show. A missing host and a
// missing notice both give an empty string, so this alone cannot tell a fresh notice from a
// leftover one; waitForNotice adds that check.
QString galleryNotice(QWidget* window) {
  NoticeHost* host = NoticeHost::of(window);
  if (!host || !host->current()) return {};
  const QList<QLabel*> labels = host->current()->findChildren<QLabel*>();
  return labels.isEmpty() ? QString() : labels.front()->text();
}

// The parent folders are created first because QImage::save does not make them. The path is handed
// back so the call can sit inside another expression, and the colour is what lets two files of the
// same size differ in content.
QString writeImage(const QString& path, QColor colour = Qt::darkCyan) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(colour);
  image.save(path, "PNG");
  return path;
}

// Fixture for driving the gallery as a user would, with results read back from notices, the router
// and the database file. A typical test opens a project, stores output rows and files, calls
// startAt, presses a tile button through answer, then waits with waitForNotice before querying
// with sql. The session must be set before the path and storage helpers run, and startAt must run
// before the page helpers.
class AiGalleryTest : public ShellTest {
 protected:
  AiGalleryTest() {
    // "comfyui" has to stay last: the journey test sets its result through fakes.back() and then
    // submits its prompt to that provider id.
    for (const char* id : {"openai", "gemini", "ollama", "comfyui"}) {
      fakes.push_back(std::make_shared<FakeAiProvider>(QString::fromLatin1(id)));
    }
    AiGenerationRuntimeSetup runtime;
    runtime.store = std::make_shared<InMemoryCredentialStore>();
    runtime.timers = &m_timers;
    runtime.clock = &m_clock;
    runtime.downloadFolder = m_root.path() + QStringLiteral("/downloads");
    // Settings and environment are ignored. The returned vector holds the same shared objects as
    // `fakes`, so a result set on a fake after the container is built still reaches the runtime.
    runtime.makeProviders = [this](const AiProviderSettings&, const AiProviderEnvironment&) {
      return std::vector<std::shared_ptr<AiProvider>>(fakes.begin(), fakes.end());
    };
    container = std::make_unique<ProviderContainer>(withShellOverrides({
        aiGenerationRuntimeSetupProvider.overrideWithValue(runtime),
    }));
  }
  // The window needs a layout before startAt, which adds the router view to it, and a notice host
  // before any answer is awaited. It is shown because isVisible() is false for children of a
  // hidden window, and the tests check the visibility of the empty label and the dialog.
  void SetUp() override {
    window.resize(1100, 800);
    new NoticeHost(&window);
    new QVBoxLayout(&window);
    window.show();
  }
  // Takes the interface down before the project it displays. The router is detached first, then
  // the widgets go, then pending events run, and only then is the project closed, so no page is
  // left on screen over a closed session. `view` is still null in tests that never call startAt.
  void TearDown() override {
    if (view) view->setRouter(nullptr);
    // A layout is not a widget, so the sweep over direct child widgets below would not find it.
    delete window.layout();
    qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    drainEvents();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
  }

  // Creates a fresh package, opens it by its id and keeps the session. packageRoot, projectId and
  // dbFile dereference that session, so a test must call this, or set `session` itself, before
  // using them.
  std::shared_ptr<ProjectSession> openSaga() {
    session = blockingWait(container->notifier(projectSessionProvider)->openProject(createPackage().projectId()));
    return session;
  }
  QString packageRoot() const { return session->package().root(); }
  QString projectId() const { return session->manifest().projectId(); }
  QString dbFile() const { return session->package().databaseFile(); }

  // An output row of one job of the open project; none: no stored path.
  void storeOutput(const QString& id, const std::optional<QString>& storedPath) {
    GenerationRepository repository(session->database());
    // Outputs stored here share job-1. The first call writes the job as already completed and
    // later calls find it, so a test can store as many outputs as it likes.
    if (!blockingWait(repository.getJob(QStringLiteral("job-1")))) {
      blockingWait(repository.saveJob({QStringLiteral("job-1"), projectId(), QStringLiteral("comfyui"), std::nullopt,
                                       QStringLiteral("h1"), GenerationJobStatus::completed, 1.0, std::nullopt,
                                       m_clock.now(), GenerationPriority::normal}));
    }
    // A missing path and a blank one are different rows. With no value the row goes in through the
    // table companion, which leaves the path unset; an empty or blank string goes through the
    // repository like any other path.
    if (storedPath) {
      blockingWait(repository.saveOutput(id, QStringLiteral("job-1"), QStringLiteral("image"), *storedPath,
                                         QStringLiteral("image/png")));
    } else {
      session->database().insert(
          db::AiGenerationOutputsCompanion::insert(id, QStringLiteral("job-1"), QStringLiteral("image")));
    }
  }
  // Writes a real picture into the package and a row that points to it. For "out-1" the stored and
  // returned path is assets/ai/generations/job-1/out-1.png, relative to the package root.
  QString storeImageOutput(const QString& id, QColor colour = Qt::darkCyan) {
    const QString relative = QStringLiteral("assets/ai/generations/job-1/") + id + QStringLiteral(".png");
    writeImage(packageRoot() + QLatin1Char('/') + relative, colour);
    storeOutput(id, relative);
    return relative;
  }
  // Adds `count` enabled rules named rule-1, rule-2 and so on, plus one disabled rule. The ids do
  // not include the asset, so a second call in the same project would reuse them.
  void addRules(const QString& assetId, int count) {
    for (int i = 1; i <= count; ++i) {
      session->database().execute(
          QStringLiteral("INSERT INTO consistency_rules (id, asset_id, type, description, severity, enabled) "
                         "VALUES (?, ?, 'look', ?, 'high', 1)"),
          {QStringLiteral("rule-%1").arg(i), assetId, QStringLiteral("Rule %1").arg(i)});
    }
    // A disabled rule is not reviewed.
    session->database().execute(
        QStringLiteral("INSERT INTO consistency_rules (id, asset_id, type, description, severity, enabled) "
                       "VALUES ('rule-off', ?, 'look', 'Off', 'low', 0)"),
        {assetId});
  }
  // A reference of the owner, imported for real unless `storedPath` is
  // given, which is then written into its row as it is.
  void addReference(const QString& id, const QString& owner, ReferenceType type, bool primary,
                    const QString& storedPath = {}) {
    // The fill colour comes from the hash of the id, cut to its low 24 bits for red, green and
    // blue, so that references with different ids get different pictures.
    const QString source = writeImage(m_root.path() + QStringLiteral("/sources/") + id + QStringLiteral(".png"),
                                      QColor::fromRgb(static_cast<QRgb>(qHash(id) & 0xffffff)));
    ReferenceImportService import(session->database(), packageRoot(), m_clock);
    blockingWait(import.importFile({.name = id, .ownerAssetId = owner, .primary = primary, .projectId = projectId(),
                                    .referenceId = id, .sourcePath = source, .type = type}));
    if (!storedPath.isEmpty()) {
      // Only the path is replaced after the import; the owner, type and primary flag remain as the
      // import service wrote them. The table name is quoted because REFERENCES is an SQL keyword.
      session->database().execute(QStringLiteral("UPDATE \"references\" SET file_path = ? WHERE id = ?"),
                                  {storedPath, id});
    }
  }

  // Builds the real route table on the test's container and shows `location` in the window. Tests
  // put their rows and files in place before calling it, so the first page already has them to
  // load.
  void startAt(const QString& location) {
    AppRouteContext context;
    context.providers = container.get();
    AppRouterConfig config;
    config.routes = appRoutes(context);
    config.initialLocation = location;
    view = new RouterView;
    // Adding the view to the layout also makes it a child of the window, which is how TearDown
    // comes to delete it. The router in turn is a child of the view.
    window.layout()->addWidget(view);
    view->setRouter(new AppRouter(std::move(config), view));
    drainEvents();
  }
  AppRouter* router() const { return view->router(); }
  QWidget* page() const { return view->currentPageWidget(); }
  // The current page may be the gallery screen itself or a wrapper around it, so both are tried.
  // The result is null on another page; model() does not check for that, which is why tests assert
  // gallery() first.
  ProjectAiGenerationGalleryScreen* galleryPage() const {
    if (auto* screen = qobject_cast<ProjectAiGenerationGalleryScreen*>(page())) return screen;
    return page() ? page()->findChild<ProjectAiGenerationGalleryScreen*>() : nullptr;
  }
  AiGenerationGalleryScreen* gallery() const { return galleryPage() ? galleryPage()->gallery() : nullptr; }
  GenerationGalleryModel* model() const { return gallery()->model(); }
  // Looks rows up by id so that tests do not depend on the order in which the model lists outputs.
  // An unknown id gives -1.
  int rowOf(const QString& id) const {
    for (int row = 0; row < model()->rowCount(); ++row) {
      if (model()->itemAt(row).id == id) return row;
    }
    return -1;
  }
  // The row's picture once its tile has been painted and its file checked.
  Picture settledPicture(const QString& id) {
    // Picture states settle only as tiles are painted, so the row is scrolled into view and the
    // viewport repainted on each poll until the state is image or broken. If it never settles, the
    // last state is returned and the caller's comparison fails. A missing row is reported and
    // gives unknown.
    const int row = rowOf(id);
    EXPECT_GE(row, 0) << id.toStdString();
    if (row < 0) return Picture::unknown;
    gallery()->grid()->scrollTo(model()->index(row));
    waitUntil([&] {
      gallery()->grid()->viewport()->repaint();
      const Picture state = model()->pictureState(row);
      return state == Picture::image || state == Picture::broken;
    });
    return model()->pictureState(row);
  }

  // The tile buttons are reached as rectangles in the grid's viewport, not as child widgets, so
  // the click goes to the centre of the rectangle. The row is scrolled into view and events
  // drained first, so that the rectangle is taken from the settled position. A failed assertion
  // here leaves only this helper, not the test that called it.
  void press(const QString& id, bool compare) {
    const int row = rowOf(id);
    ASSERT_GE(row, 0) << id.toStdString();
    gallery()->grid()->scrollTo(model()->index(row));
    drainEvents();
    const QRect button = compare ? gallery()->compareButtonRect(row) : gallery()->useButtonRect(row);
    QTest::mouseClick(gallery()->grid()->viewport(), Qt::LeftButton, {}, button.center());
    drainEvents();
  }
  // Presses the tile's button and answers its dialog.
  void answer(const QString& id, bool compare, const QString& owner, ReferenceType type, bool primary = false,
              std::optional<QString> name = std::nullopt) {
    // Fills in the dialog the press opened and confirms it. Leaving `name` out keeps the prefilled
    // name, while an empty string clears it. The comparison dialog has neither a name field nor a
    // primary box, so both arguments must keep their defaults when `compare` is true.
    press(id, compare);
    GenerationPromotionDialog* dialog = galleryPage()->openDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    dialog->findChild<QLineEdit*>(QStringLiteral("generation-promotion-owner"))->setText(owner);
    // Uses the enum value as the list index, so the combo box must list the types in the order of
    // ReferenceType.
    dialog->findChild<QComboBox*>(QStringLiteral("generation-promotion-type"))->setCurrentIndex(static_cast<int>(type));
    if (name) dialog->findChild<QLineEdit*>(QStringLiteral("generation-promotion-name"))->setText(*name);
    if (primary) dialog->findChild<QCheckBox*>(QStringLiteral("generation-promotion-primary"))->setChecked(true);
    NoticeHost* host = NoticeHost::of(&window);
    // Taken just before confirming, so that a notice left by an earlier step is not mistaken for
    // the reply to this one, even when both start with the same words.
    m_noticeBefore = host ? host->current() : nullptr;
    dialog->findChild<QPushButton*>(QStringLiteral("generation-promotion-confirm"))->click();
    drainEvents();
  }
  // A notice shown since the last answer.
  bool waitForNotice(const QString& prefix) {
    // Three things must hold: a notice is showing, it is not the one remembered by answer, and its
    // text starts with `prefix`. The result is false if that does not happen in time, so callers
    // assert it before reading the full text.
    return waitUntil([&] {
      const NoticeHost* host = NoticeHost::of(&window);
      return host->current() && host->current() != m_noticeBefore.data() && galleryNotice(&window).startsWith(prefix);
    });
  }
  // Queries the database file through the sqlite3 shell, apart from the session's own connection,
  // so it sees what was committed. Rows stay separated by newlines and only the outer whitespace
  // is trimmed. Queries that join columns with || give an empty result if one column is NULL, so a
  // match also shows that none of them was.
  QString sql(const QString& statement) { return sqliteShell(dbFile(), statement).trimmed(); }

  QWidget window;
  RouterView* view = nullptr;
  // A guarded pointer that turns null when the notice is destroyed. A raw address could match a
  // new notice allocated in the same place and hide it from waitForNotice.
  QPointer<ZelkNotice> m_noticeBefore;
  std::shared_ptr<ProjectSession> session;
  std::vector<std::shared_ptr<FakeAiProvider>> fakes;
};

// No project is opened here, so `session` stays null and the storage helpers are off limits. The
// page must still load, with the provider holding an empty list and not lacking a value.
TEST_F(AiGalleryTest, WithoutAProjectTheGalleryIsEmptyAndOffersNoAction) {
  startAt(QStringLiteral("/ai/gallery"));
  ASSERT_NE(gallery(), nullptr);
  const QLabel* empty = gallery()->findChild<QLabel*>(QStringLiteral("ai-gallery-empty"));
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), QStringLiteral("No generation outputs yet."));
  EXPECT_EQ(model()->rowCount(), 0);
  const auto outputs = container->read(projectGenerationOutputsProvider);
  ASSERT_NE(outputs.valueOrNull(), nullptr);
  EXPECT_TRUE(outputs.valueOrNull()->empty());
}

// Seven outputs are stored and five get a tile. Rows with no path or a blank one are left out,
// while a path that is refused or has no file behind it keeps its tile and shows the broken box.
TEST_F(AiGalleryTest, TilesShowPackageFilesAndABrokenBoxForWhatMayNotOrCannotBeShown) {
  openSaga();
  // A real, readable picture, so that a broken box for "absolute" comes from where the file lies
  // and not from a file that cannot be loaded.
  const QString outside = writeImage(m_root.path() + QStringLiteral("/outside.png"));
  storeImageOutput(QStringLiteral("shown"));
  storeImageOutput(QStringLiteral("deleted"));
  // The row stays and its path is acceptable; only the file is gone. This is the plain
  // missing-file case beside the refused paths.
  QFile::remove(packageRoot() + QStringLiteral("/assets/ai/generations/job-1/deleted.png"));
  storeOutput(QStringLiteral("no-path"), std::nullopt);
  storeOutput(QStringLiteral("blank-path"), QStringLiteral("  "));
  storeOutput(QStringLiteral("absolute"), outside);
  storeOutput(QStringLiteral("climbing"), QStringLiteral("../") + QFileInfo(outside).fileName());
  // Inside by its text, outside through a link.
  QFile::link(m_root.path(), packageRoot() + QStringLiteral("/assets/ai/linked"));
  // The picture does exist when the link is followed, so a check on the path text alone would show
  // it. The broken box expected below requires the link to be resolved.
  storeOutput(QStringLiteral("linked"), QStringLiteral("assets/ai/linked/outside.png"));
  startAt(QStringLiteral("/ai/gallery"));
  ASSERT_NE(gallery(), nullptr);

  QStringList ids;
  for (int row = 0; row < model()->rowCount(); ++row) ids << model()->itemAt(row).id;
  ids.sort();
  EXPECT_EQ(ids, QStringList({"absolute", "climbing", "deleted", "linked", "shown"}));
  EXPECT_EQ(model()->itemAt(rowOf(QStringLiteral("shown"))).localPath,
            packageRoot() + QStringLiteral("/assets/ai/generations/job-1/shown.png"));
  // A refused path leaves localPath empty, so the tile has no outside file name to open.
  EXPECT_EQ(model()->itemAt(rowOf(QStringLiteral("absolute"))).localPath, QString());
  const struct {
    const char* id;
    Picture expected;
  } cases[] = {{"shown", Picture::image},
               {"deleted", Picture::broken},
               {"absolute", Picture::broken},
               {"climbing", Picture::broken},
               {"linked", Picture::broken}};
  for (const auto& c : cases) {
    EXPECT_EQ(settledPicture(QString::fromLatin1(c.id)), c.expected) << c.id;
  }
}

TEST_F(AiGalleryTest, AProjectKeptOutsideTheProjectsFolderShowsItsImages) {
  const ProjectPackage made = createPackage();
  const QString elsewhere = m_root.path() + QStringLiteral("/Elsewhere/Saga.zelkproject");
  ASSERT_TRUE(QDir().mkpath(m_root.path() + QStringLiteral("/Elsewhere")));
  // The package is moved before it is opened, while no session holds its database. The parent
  // folder was made first because a rename does not create it.
  ASSERT_TRUE(QDir().rename(made.root(), elsewhere));
  ProjectModel::Fields fields;
  fields.id = made.projectId();
  fields.name = QStringLiteral("Saga");
  fields.localPath = elsewhere;
  // Records the new folder under the project's id, which is all that openProject is given. The
  // assertion on packageRoot() below confirms that the moved copy is the one in use.
  blockingWait(container->read(projectRegistryServiceProvider)->upsert(ProjectModel(fields)));
  session = blockingWait(container->notifier(projectSessionProvider)->openProject(made.projectId()));
  ASSERT_EQ(packageRoot(), elsewhere);
  storeImageOutput(QStringLiteral("out-1"));
  startAt(QStringLiteral("/ai/gallery"));

  EXPECT_EQ(settledPicture(QStringLiteral("out-1")), Picture::image);
  answer(QStringLiteral("out-1"), false, QStringLiteral("hero"), ReferenceType::face);
  ASSERT_TRUE(waitForNotice(QStringLiteral("Generation promoted")));
  const QString stored = sql(QStringLiteral("SELECT file_path FROM \"references\";"));
  // The stored path is joined to the moved root, so this holds only if the promotion copied the
  // file there and recorded a path relative to it.
  EXPECT_TRUE(QFileInfo(elsewhere + QLatin1Char('/') + stored).isFile()) << stored.toStdString();
}

// Each bad path is tried with both buttons, and each try must end in a notice naming the path
// problem, with the gallery still the current location.
TEST_F(AiGalleryTest, StoredPathsThatLeaveThePackageAreNeverCopiedOrCompared) {
  openSaga();
  const QString outside = writeImage(m_root.path() + QStringLiteral("/secret.png"));
  storeOutput(QStringLiteral("absolute"), outside);
  storeOutput(QStringLiteral("climbing"), QStringLiteral("../secret.png"));
  // Gives hero a primary face, so that the comparisons below cannot end in the "No primary
  // reference" notice and have to fail on the output's own path.
  addReference(QStringLiteral("ref-1"), QStringLiteral("hero"), ReferenceType::face, true);
  startAt(QStringLiteral("/ai/gallery"));

  const struct {
    const char* id;
    QString error;
  } cases[] = {{"absolute", QStringLiteral("Invalid argument(s): Absolute path not allowed: ") + outside},
               {"climbing", QStringLiteral("Invalid argument(s): Path escapes its root: ../secret.png")}};
  for (const auto& c : cases) {
    // Promotes as hair while the existing reference is a face. The hair folder would therefore
    // come only from these promotions, which the last check of the test relies on.
    answer(QString::fromLatin1(c.id), false, QStringLiteral("hero"), ReferenceType::hair);
    ASSERT_TRUE(waitForNotice(QStringLiteral("Promotion failed: "))) << c.id;
    EXPECT_EQ(galleryNotice(&window), QStringLiteral("Promotion failed: ") + c.error) << c.id;
    answer(QString::fromLatin1(c.id), true, QStringLiteral("hero"), ReferenceType::face);
    ASSERT_TRUE(waitForNotice(QStringLiteral("Comparison failed: "))) << c.id;
    EXPECT_EQ(galleryNotice(&window), QStringLiteral("Comparison failed: ") + c.error) << c.id;
    EXPECT_EQ(router()->currentLocation(), QStringLiteral("/ai/gallery")) << c.id;
  }
  // Only the reference added by the test remains. It was imported directly and brought no review,
  // so the expected review count is zero.
  EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(id) FROM \"references\";")), QStringLiteral("ref-1"));
  EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM consistency_reviews;")), QStringLiteral("0"));
  EXPECT_FALSE(QFileInfo::exists(packageRoot() + QStringLiteral("/assets/references/hero/hair")));
}

// Two promotions cover an owner without rules and one with them. hero gets a review marked
// notReviewed with no items. villain has three enabled rules and one disabled, so the note counts
// 3 and there is one item for each of rule-1 to rule-3, none for rule-off.
TEST_F(AiGalleryTest, PromotionImportsAGeneratedReferenceAndReviewsTheOwnersActiveRules) {
  openSaga();
  storeImageOutput(QStringLiteral("out-1"), Qt::red);
  storeImageOutput(QStringLiteral("out-2"), Qt::blue);
  addRules(QStringLiteral("villain"), 3);
  startAt(QStringLiteral("/ai/gallery"));

  const struct {
    const char* output;
    const char* owner;
    const char* name;
    const char* review;
    const char* items;
  } cases[] = {
      {"out-1", "hero", "", "out-1|hero|notReviewed|No active consistency rules.", ""},
      {"out-2", "villain", "Generated out-2",
       "out-2|villain|reviewRequired|3 active consistency rule(s) require review.",
       "rule-1|reviewRequired|Awaiting evaluation: Rule 1\n"
       "rule-2|reviewRequired|Awaiting evaluation: Rule 2\n"
       "rule-3|reviewRequired|Awaiting evaluation: Rule 3"},
  };
  for (const auto& c : cases) {
    // An empty name in the table is passed on as an empty string and clears the field. "Generated
    // out-2" is passed as no name at all, so it matches only if the dialog prefilled it. The owner
    // is typed with spaces around it, and the queries below find the row only if they were
    // trimmed.
    const QString name = QString::fromLatin1(c.name);
    // The first promotion empties the prefilled name.
    answer(QString::fromLatin1(c.output), false, QStringLiteral("  %1 ").arg(QString::fromLatin1(c.owner)),
           ReferenceType::weapon, true, name.isEmpty() ? std::optional<QString>(QString()) : std::nullopt);
    ASSERT_TRUE(waitForNotice(QStringLiteral("Generation promoted to Reference Library"))) << c.output;
    const QString owner = QString::fromLatin1(c.owner);
    EXPECT_EQ(sql(QStringLiteral("SELECT name || '|' || source || '|' || type || '|' || primary_reference FROM "
                                 "\"references\" WHERE owner_asset_id = '%1';")
                      .arg(owner)),
              name + QStringLiteral("|generated|weapon|1"))
        << c.output;
    EXPECT_EQ(sql(QStringLiteral("SELECT generation_output_id || '|' || asset_id || '|' || status || '|' || notes "
                                 "FROM consistency_reviews WHERE asset_id = '%1';")
                      .arg(owner)),
              QString::fromLatin1(c.review));
    // Items are matched to the owner through their review. Sorting by rule id makes the lines
    // comparable as one string, whatever order they were written in.
    EXPECT_EQ(sql(QStringLiteral("SELECT i.rule_id || '|' || i.status || '|' || i.note FROM consistency_review_items i "
                                 "JOIN consistency_reviews r ON r.id = i.review_id WHERE r.asset_id = '%1' "
                                 "ORDER BY i.rule_id;")
                      .arg(owner)),
              QString::fromLatin1(c.items));
    const QString file = sql(QStringLiteral("SELECT file_path FROM \"references\" WHERE owner_asset_id = '%1';").arg(owner));
    EXPECT_TRUE(file.startsWith(QStringLiteral("assets/references/") + owner + QStringLiteral("/weapon/"))) << file.toStdString();
    EXPECT_TRUE(QFileInfo(packageRoot() + QLatin1Char('/') + file).isFile());
  }
}

// Promotion must be all or nothing: a failure late in the review has to undo the reference row,
// the review, the items already written and the copied file.
TEST_F(AiGalleryTest, APromotionThatFailsHalfwayThroughItsReviewLeavesNoReferenceReviewOrFile) {
  openSaga();
  storeImageOutput(QStringLiteral("out-1"));
  addRules(QStringLiteral("villain"), 3);
  // The second review item cannot be written.
  session->database().execute(QStringLiteral(
      "CREATE TRIGGER refuse_second_item BEFORE INSERT ON consistency_review_items WHEN NEW.rule_id = 'rule-2' "
      "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  startAt(QStringLiteral("/ai/gallery"));
  answer(QStringLiteral("out-1"), false, QStringLiteral("villain"), ReferenceType::weapon);
  ASSERT_TRUE(waitForNotice(QStringLiteral("Promotion failed: ")));
  for (const char* table : {"\"references\"", "consistency_reviews", "consistency_review_items"}) {
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM %1;").arg(QLatin1String(table))), QStringLiteral("0")) << table;
  }
  const QString folder = packageRoot() + QStringLiteral("/assets/references/villain/weapon");
  // Hidden files are listed too, so a leftover whose name starts with a dot also fails the test. A
  // folder that was never created gives an empty list and passes.
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
      << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

// The second promotion has the same output, owner and type. The refusal must name the existing
// reference and its id, and the counts must stay at the one reference and one review that the
// first promotion wrote.
TEST_F(AiGalleryTest, TheSameFilePromotedTwiceIsRefusedWithTheReferenceThatHoldsIt) {
  openSaga();
  storeImageOutput(QStringLiteral("out-1"));
  startAt(QStringLiteral("/ai/gallery"));
  answer(QStringLiteral("out-1"), false, QStringLiteral("hero"), ReferenceType::face);
  ASSERT_TRUE(waitForNotice(QStringLiteral("Generation promoted")));
  const QString first = sql(QStringLiteral("SELECT id FROM \"references\";"));

  answer(QStringLiteral("out-1"), false, QStringLiteral("hero"), ReferenceType::face);
  ASSERT_TRUE(waitForNotice(QStringLiteral("Promotion failed: ")));
  EXPECT_EQ(galleryNotice(&window), QStringLiteral("Promotion failed: Bad state: Reference already exists: Generated "
                                                   "out-1 (") + first + QStringLiteral(")"));
  EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM \"references\";")), QStringLiteral("1"));
  EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM consistency_reviews;")), QStringLiteral("1"));
}

TEST_F(AiGalleryTest, CompareOpensThePrimaryReferenceBesideTheOutput) {
  openSaga();
  const QString relative = storeImageOutput(QStringLiteral("out-1"));
  // The space, ampersand and question mark have meaning in a URL query. The path comes back whole
  // from the compare location only if it was encoded when the location was built.
  const QString absoluteReference = writeImage(m_root.path() + QStringLiteral("/kept/elsewhere & more?.png"));
  // hero has a face that is not primary, so asking for a face must report no primary reference and
  // not fall back on this one. Hair keeps the relative path of its import, while body has an
  // absolute path outside the package, which is expected to be used unchanged.
  addReference(QStringLiteral("face-secondary"), QStringLiteral("hero"), ReferenceType::face, false);
  addReference(QStringLiteral("hair-primary"), QStringLiteral("hero"), ReferenceType::hair, true);
  addReference(QStringLiteral("body-primary"), QStringLiteral("hero"), ReferenceType::body, true, absoluteReference);
  startAt(QStringLiteral("/ai/gallery"));
  const QString generated = paths::resolveInside(packageRoot(), relative);
  const QString hairFile = sql(QStringLiteral("SELECT file_path FROM \"references\" WHERE id = 'hair-primary';"));

  const struct {
    const char* owner;
    ReferenceType type;
    QString reference;  // empty: no primary
  } cases[] = {
      {"nobody", ReferenceType::face, {}},
      {"hero", ReferenceType::face, {}},
      {"hero", ReferenceType::hair, paths::resolveInside(packageRoot(), hairFile)},
      {"hero", ReferenceType::body, absoluteReference},
  };
  for (const auto& c : cases) {
    answer(QStringLiteral("out-1"), true, QString::fromLatin1(c.owner), c.type);
    if (c.reference.isEmpty()) {
      ASSERT_TRUE(waitForNotice(QStringLiteral("No primary reference"))) << c.owner;
      EXPECT_EQ(galleryNotice(&window), QStringLiteral("No primary reference for this owner/type"));
      EXPECT_EQ(router()->currentLocation(), QStringLiteral("/ai/gallery"));
      continue;
    }
    ASSERT_TRUE(waitUntil([&] { return router()->currentLocation()->startsWith(QStringLiteral("/references/compare")); }))
        << toText(c.type).toStdString();
    // The location is parsed back into its parameters, so the comparison is on decoded paths and
    // does not depend on their order or on the exact escaping.
    const RouteLocation location = RouteLocation::parse(*router()->currentLocation());
    const QMap<QString, QString> expected{{QStringLiteral("reference"), c.reference},
                                          {QStringLiteral("generated"), generated}};
    EXPECT_EQ(location.queryParameters(), expected);
    EXPECT_NE(qobject_cast<ReferenceComparisonScreen*>(page()), nullptr);
    // Goes back to the gallery, because the next case presses a tile there. It also shows that the
    // comparison was opened on top of the gallery and did not replace it.
    router()->pop();
    drainEvents();
    ASSERT_EQ(router()->currentLocation(), QStringLiteral("/ai/gallery"));
  }
}

// Runs the dialog on its own in both modes. The comparison form lacks the name field and the
// primary box, yet must yield the same draft, with an empty name and primary false.
TEST_F(AiGalleryTest, DialogConfirmsOnlyWithAnOwnerAndPassesTrimmedValues) {
  for (const bool comparison : {false, true}) {
    GenerationPromotionDialog dialog(QStringLiteral("out-7"), comparison, &window);
    dialog.open();
    auto* owner = dialog.findChild<QLineEdit*>(QStringLiteral("generation-promotion-owner"));
    auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("generation-promotion-confirm"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("generation-promotion-name"));
    auto* type = dialog.findChild<QComboBox*>(QStringLiteral("generation-promotion-type"));
    EXPECT_EQ(dialog.windowTitle(), comparison ? QStringLiteral("Compare with Primary") : QStringLiteral("Use as Reference"));
    EXPECT_EQ(confirm->text(), comparison ? QStringLiteral("Compare") : QStringLiteral("Promote"));
    EXPECT_EQ(name == nullptr, comparison);
    EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("generation-promotion-primary")) == nullptr, comparison);
    EXPECT_EQ(type->count(), 14);
    EXPECT_EQ(type->currentText(), QStringLiteral("face"));
    // Checks a position past the first entry, since answer picks types by their index.
    EXPECT_EQ(type->itemText(3), QStringLiteral("fullBody"));
    EXPECT_FALSE(confirm->isEnabled());
    owner->setFocus();
    QTest::keyClicks(owner, QStringLiteral("   "));
    EXPECT_FALSE(confirm->isEnabled());
    // The field now holds three spaces, "asset-9" and one more space. Spaces alone left the button
    // disabled; this text enables it, and the draft below must hold just "asset-9".
    QTest::keyClicks(owner, QStringLiteral("asset-9 "));
    EXPECT_TRUE(confirm->isEnabled());
    if (name) {
      EXPECT_EQ(name->text(), QStringLiteral("Generated out-7"));
      // Clearing the prefilled name must not block confirming. It also makes the promotion draft
      // equal to the comparison one, so a single expected value serves both modes.
      name->clear();
    }
    type->setCurrentIndex(static_cast<int>(ReferenceType::lighting));
    confirm->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.draft());
    EXPECT_EQ(*dialog.draft(), (GenerationPromotionDraft{QStringLiteral("asset-9"), ReferenceType::lighting, QString(), false}));
  }
}

// Tile width is limited to 300 from a width of 500 upwards and to 360 below it. At 400 the tile
// must be at least 301 wide, which could not happen under the smaller limit; 500 and 499 sit on
// either side of the switch. The height is 330 throughout.
TEST_F(AiGalleryTest, TilesAreAtMostThreeHundredWideFromABodyOfFiveHundred) {
  std::vector<GenerationGalleryItem> items;
  for (int i = 0; i < 6; ++i) items.push_back({QStringLiteral("o%1").arg(i), {}, QStringLiteral("image"), {}, {}});
  // Built straight from a list of items without paths, so neither a project nor the router is
  // needed to test the layout.
  AiGenerationGalleryScreen screen(items);
  screen.show();
  const struct {
    int width;
    int atLeast;
    int atMost;
  } cases[] = {{500, 1, 300}, {1200, 200, 300}, {499, 1, 360}, {400, 301, 360}};
  for (const auto& c : cases) {
    screen.resize(c.width, 700);
    drainEvents();
    EXPECT_GE(screen.tileSize().width(), c.atLeast) << c.width;
    EXPECT_LE(screen.tileSize().width(), c.atMost) << c.width;
    EXPECT_EQ(screen.tileSize().height(), 330);
  }
}

// Follows one picture from a submitted prompt to a finished job, its gallery tile, a promoted
// reference and the comparison of the two. The output row comes from the runtime here, not from
// storeOutput.
TEST_F(AiGalleryTest, JourneyFromTheModuleHubThroughAGeneratedOutput) {
  const ProjectPackage package = createPackage();
  session = blockingWait(container->notifier(projectSessionProvider)->openProject(package.projectId()));
  AiGeneratedOutput output;
  output.type = AiOutputType::image;
  output.localPath = writeImage(m_root.path() + QStringLiteral("/render.png"));
  output.mimeType = QStringLiteral("image/png");
  fakes.back()->setDefaultResult({{output}});
  // Held until the test ends, so the runtime provider has a listener while the job runs and the
  // pages are used.
  ProviderSubscription keep = container->listen(aiGenerationRuntimeProvider, [](const auto&) {});
  const std::shared_ptr<AiGenerationRuntime> runtime = blockingWait(container->future(aiGenerationRuntimeProvider));
  const QString jobId =
      blockingWait(runtime->submitPrompt(QStringLiteral("a lighthouse"), QStringLiteral("comfyui"), PromptTarget::image));
  // Waits for the completed status in the database file itself, so the gallery is opened only
  // after the job's result has been recorded.
  ASSERT_TRUE(waitUntil([&] {
    return sql(QStringLiteral("SELECT status FROM ai_generation_jobs WHERE id = '%1';").arg(jobId)) ==
           QStringLiteral("completed");
  }));
  // The id counts outputs from 0 while the file name counts from 1: the first output of a job is
  // "<job>-0" in the table and output_1.png on disk, as the last comparison check expects.
  const QString outputId = jobId + QStringLiteral("-0");

  startAt(QStringLiteral("/modules"));
  // Finds a tile on the hub page and clicks its card. Its assertions leave only the lambda, so the
  // location is checked after each tap.
  const auto tap = [&](const QString& tileName) {
    auto* hub = page()->findChild<ModuleHubScreen*>();
    ASSERT_NE(hub, nullptr);
    auto* tile = hub->findChild<ModuleTile*>(tileName);
    ASSERT_NE(tile, nullptr) << tileName.toStdString();
    QTest::mouseClick(tile->card(), Qt::LeftButton);
    drainEvents();
  };
  tap(QStringLiteral("module-ai-gallery"));
  ASSERT_EQ(router()->currentLocation(), QStringLiteral("/ai/gallery"));
  ASSERT_NE(gallery(), nullptr);
  ASSERT_EQ(model()->rowCount(), 1);
  EXPECT_EQ(model()->itemAt(0).id, outputId);
  EXPECT_EQ(settledPicture(outputId), Picture::image);

  // Promoted as primary on purpose: the comparison further down looks for the primary face of
  // asset-1 and finds this copy.
  answer(outputId, false, QStringLiteral("asset-1"), ReferenceType::face, true);
  ASSERT_TRUE(waitForNotice(QStringLiteral("Generation promoted to Reference Library")));
  const QTimer* noticeTimer = NoticeHost::of(&window)->findChild<QTimer*>();
  ASSERT_NE(noticeTimer, nullptr);
  // The timer interval is in milliseconds, so the notice is set to stay for four seconds.
  EXPECT_EQ(noticeTimer->interval(), 4000);
  const QString row = sql(QStringLiteral("SELECT source || '|' || primary_reference || '|' || file_path FROM "
                                         "\"references\" WHERE owner_asset_id = 'asset-1' AND type = 'face';"));
  EXPECT_TRUE(row.startsWith(QStringLiteral("generated|1|assets/references/asset-1/face/"))) << row.toStdString();
  // The row reads "generated|1|<path>", and sections count from 0, so section 2 is the stored
  // path.
  const QString copied = package.root() + QLatin1Char('/') + row.section(QLatin1Char('|'), 2);
  EXPECT_TRUE(QFileInfo(copied).isFile());

  answer(outputId, true, QStringLiteral("asset-1"), ReferenceType::face);
  ASSERT_TRUE(waitUntil([&] { return router()->currentLocation()->startsWith(QStringLiteral("/references/compare")); }));
  const QMap<QString, QString> query = RouteLocation::parse(*router()->currentLocation()).queryParameters();
  EXPECT_EQ(query.value(QStringLiteral("reference")), paths::resolveInside(package.root(), row.section(QLatin1Char('|'), 2)));
  EXPECT_EQ(query.value(QStringLiteral("generated")),
            paths::resolveInside(package.root(), QStringLiteral("assets/ai/generations/") + jobId + QStringLiteral("/output_1.png")));

  // The comparison is the current page at this point, and tap needs the hub on screen to find its
  // tiles.
  router()->go(QStringLiteral("/modules"));
  drainEvents();
  tap(QStringLiteral("module-ai-composer"));
  EXPECT_EQ(router()->currentLocation(), QStringLiteral("/ai/composer"));
  EXPECT_NE(qobject_cast<AiPromptComposerScreen*>(page()), nullptr);
}

}  // namespace
}  // namespace zelk::testing
