// The library of the open project: stored locations as the cards use them,
// the screen's states with and without a project, and a journey through the
// real router from the library to the comparison.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/route_location.h"
#include "app/router/router_view.h"
#include "core/domain/project_model.h"
#include "database/project/daos/reference_dao.h"
#include "features/references/application/reference_providers.h"
#include "features/references/presentation/comparison_panes.h"
#include "features/references/presentation/project_reference_library_screen.h"
#include "features/references/presentation/reference_card_delegate.h"
#include "features/references/presentation/reference_comparison_screen.h"
#include "features/references/presentation/reference_import_dialog.h"
#include "features/references/presentation/reference_library_screen.h"
#include "features/references/presentation/reference_list_model.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_store_providers.h"
#include "references/reference_test_support.h"
#include "shell/shell_fixture.h"
#include "support/fake_http_server.h"
#include "support/fold_write_hold.h"

namespace zelk::testing {
namespace {

// Takes the reference library through a real project package and its database, from stored rows
// over projectReferencesProvider to the cards on the screen. openSaga creates and opens a package;
// rows then come either straight from the DAO or from an import, by the dialog or by
// importReferenceDraft. A test that has already read the provider invalidates it after storing
// rows directly, and the others store them before their first read. Loading, importing and
// decoding are asynchronous, so checks on the screen wait for a condition first. TearDown takes
// the widgets away before it closes the project.
class ProjectReferenceLibraryTest : public ShellTest {
 protected:
  void SetUp() override {
    window.resize(1100, 760);
    new NoticeHost(&window);
    // The layout starts empty; show() adds each test's screens to it.
    new QVBoxLayout(&window);
    window.show();
  }
  void TearDown() override {
    // Deleting a layout leaves the widgets it managed alive. They are children of the window,
    // which is a member and outlives this method, so the next line deletes them one by one.
    delete window.layout();
    qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // The project closes only after the widgets are gone, so no screen is left to follow the
    // session as it ends. Waiting here completes the close before the fixture's members are
    // destroyed.
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
  }

  // Keeps the project's id in the member for later DAO queries and returns the session, through
  // which tests reach the package folder and the database.
  std::shared_ptr<ProjectSession> openSaga() {
    project = createPackage().projectId();
    return blockingWait(container->notifier(projectSessionProvider)->openProject(project));
  }
  // Writes the row past the import service: no file is copied and the location is stored exactly
  // as given, so a test can store one that an import would not produce. The project id must come
  // from the open session's manifest, or the row would not belong to the listed project.
  void storeRow(ProjectSession& session, const QString& id, const QString& filePath) {
    ReferenceModel model = sampleReference(id, QStringLiteral("Ref ") + id, ReferenceType::face, filePath);
    model.projectId = session.manifest().projectId();
    session.database().referenceDao().insertReference(model);
  }
  // Adding the widget to the layout makes the window its parent, so TearDown deletes it. It comes
  // back with its own type, so a test can create and keep it in one statement.
  template <class Widget>
  Widget* show(Widget* widget) {
    window.layout()->addWidget(widget);
    drainEvents();
    return widget;
  }
  // Blocks until the provider has its list, with the file paths already resolved against the open
  // package.
  std::vector<ReferenceModel> referencesNow() {
    return blockingWait(container->future(projectReferencesProvider));
  }
  // Presses the button where the delegate's layout puts it for that row. The row must not be
  // primary already, since such a card has no button and its rectangle is null. The click only
  // starts the change, so callers wait for the model to show it.
  static void clickSetPrimary(ReferenceLibraryScreen* library, int row) {
    QListView* grid = library->grid();
    const QRect cell = grid->visualRect(library->model()->index(row));
    const QRect button = ReferenceCardDelegate::layout(cell, library->model()->cardAt(row)).setPrimaryButton;
    ASSERT_FALSE(button.isNull());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center());
  }
  // Goes the way a user does: button, dialog, two fields, submit. The dialog is looked up below
  // the library's top-level window. Submitting only starts the import, so callers wait for a
  // notice or a new row.
  static void importThroughDialog(ReferenceLibraryScreen* library, const QString& path, const QString& name) {
    auto* button = library->findChild<QToolButton*>(QStringLiteral("reference-import-button"));
    ASSERT_TRUE(button->isEnabled());
    button->click();
    auto* dialog = library->window()->findChild<ReferenceImportDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("reference-import-source"))->setText(path);
    dialog->findChild<QLineEdit*>(QStringLiteral("reference-import-name"))->setText(name);
    dialog->findChild<QPushButton*>(QStringLiteral("reference-import-submit"))->click();
  }

  QTemporaryDir pictures;
  QWidget window;
  QString project;
};

TEST_F(ProjectReferenceLibraryTest, StoredLocationsAreResolvedInsideTheOpenPackage) {
  // With no project open the list is empty and not an error. This read also leaves a computed list
  // in the provider, which matters for the invalidate below.
  EXPECT_TRUE(referencesNow().empty());
  const std::shared_ptr<ProjectSession> session = openSaga();
  const QString root = session->package().root();
  // The rows cover the kinds of stored location: a relative one is joined to the package root, an
  // absolute one and a web address stay as they are, and one that climbs out of the package
  // resolves to an empty path. "httpfoo.png" begins like an address but is an ordinary relative
  // name.
  storeRow(*session, QStringLiteral("relative"), QStringLiteral("assets/references/hero/face/a.png"));
  storeRow(*session, QStringLiteral("absolute"), QStringLiteral("/elsewhere/b.png"));
  storeRow(*session, QStringLiteral("escaping"), QStringLiteral("../../etc/c.png"));
  storeRow(*session, QStringLiteral("web"), QStringLiteral("https://example.invalid/d.png"));
  storeRow(*session, QStringLiteral("webish"), QStringLiteral("httpfoo.png"));
  // The list was already read above, before these rows existed, so the provider has to compute it
  // again.
  container->invalidate(projectReferencesProvider);

  QMap<QString, QString> paths;
  for (const ReferenceModel& reference : referencesNow()) paths.insert(reference.id, reference.filePath);
  EXPECT_EQ(paths.value("relative"), root + QStringLiteral("/assets/references/hero/face/a.png"));
  EXPECT_EQ(paths.value("absolute"), QStringLiteral("/elsewhere/b.png"));
  EXPECT_EQ(paths.value("escaping"), QString());
  EXPECT_EQ(paths.value("web"), QStringLiteral("https://example.invalid/d.png"));
  EXPECT_EQ(paths.value("webish"), root + QStringLiteral("/httpfoo.png"));
  // The scheme is recognised whatever its case, so this address is not joined to the root.
  EXPECT_EQ(resolveReferenceLocation(root, QStringLiteral("HTTP://x/y.png")), QStringLiteral("HTTP://x/y.png"));
}

TEST_F(ProjectReferenceLibraryTest, AProjectKeptElsewhereKeepsItsCopiesInItsOwnPackage) {
  const ProjectPackage made = createPackage();
  const QString elsewhere = m_root.path() + QStringLiteral("/Elsewhere/Saga.zelkproject");
  ASSERT_TRUE(QDir().mkpath(m_root.path() + QStringLiteral("/Elsewhere")));
  // The package is made in the usual place and then moved, so its folder no longer carries the
  // project id as its name.
  ASSERT_TRUE(QDir().rename(made.root(), elsewhere));
  ProjectModel::Fields fields;
  fields.id = made.projectId();
  fields.name = QStringLiteral("Saga");
  fields.localPath = elsewhere;
  // The registry entry tells openProject where the package now lies, so it has to be stored before
  // the project is opened.
  blockingWait(container->read(projectRegistryServiceProvider)->upsert(ProjectModel(fields)));
  const std::shared_ptr<ProjectSession> session =
      blockingWait(container->notifier(projectSessionProvider)->openProject(made.projectId()));
  ASSERT_EQ(session->package().root(), elsewhere);

  // The source picture lies outside the package, so the path checked below can only be that of the
  // copy.
  blockingWait(importReferenceDraft(container.get(), {.sourcePath = writePicture(pictures.filePath("a.png"), Qt::red),
                                                      .name = QStringLiteral("A"),
                                                      .ownerAssetId = QStringLiteral("ilse"),
                                                      .type = ReferenceType::face,
                                                      .priority = 0,
                                                      .isPrimary = false,
                                                      .description = {}}));
  const std::vector<ReferenceModel> references = referencesNow();
  ASSERT_EQ(references.size(), 1u);
  // The list gives the full path: the moved root, then the owner's folder and the type's folder.
  EXPECT_TRUE(references.front().filePath.startsWith(elsewhere + QStringLiteral("/assets/references/ilse/face/")));
  EXPECT_TRUE(QFileInfo(references.front().filePath).isFile());
  // Nothing may appear at the usual place, root()/<project id>.zelkproject, which would mean that
  // the import had worked out the folder from the id and not from the open session.
  EXPECT_FALSE(QFileInfo::exists(root() + QLatin1Char('/') + made.projectId() + QStringLiteral(".zelkproject")));
}

TEST_F(ProjectReferenceLibraryTest, WithoutAProjectNothingCanBeImported) {
  auto* screen = show(new ProjectReferenceLibraryScreen(*container));
  // The library body is not visible at once, so its parts are looked at only after it appears.
  ASSERT_TRUE(waitUntil([&] { return screen->library()->isVisible(); }));
  auto* empty = screen->findChild<QLabel*>(QStringLiteral("reference-empty"));
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), QStringLiteral("No references found"));
  EXPECT_FALSE(screen->findChild<QToolButton*>(QStringLiteral("reference-import-button"))->isEnabled());
}

TEST_F(ProjectReferenceLibraryTest, AFailedImportIsShownAndTheListStays) {
  openSaga();
  auto* screen = show(new ProjectReferenceLibraryScreen(*container));
  ASSERT_TRUE(waitUntil([&] { return screen->library()->isVisible(); }));
  // No picture was written at this path, so the import fails on its source.
  importThroughDialog(screen->library(), pictures.filePath("none.png"), QStringLiteral("None"));
  // The notice is the last sign of the failed import; the row count is read only after it, when a
  // wrongly added row would have had its chance to show.
  ASSERT_TRUE(waitUntil([&] { return !noticeText(&window).isEmpty(); }));
  EXPECT_EQ(noticeText(&window),
            QStringLiteral("Import failed: Reference source file not found: ") + pictures.filePath("none.png"));
  EXPECT_EQ(screen->library()->model()->rowCount(), 0);
}

TEST_F(ProjectReferenceLibraryTest, WebAddressesAreNeverFetched) {
  FakeHttpServer server;
  // The address leads to a server inside the test that records what it receives, so one stray
  // request would be seen.
  const QString address = server.url(QStringLiteral("/a.png"));
  const std::shared_ptr<ProjectSession> session = openSaga();
  storeRow(*session, QStringLiteral("web"), address);
  auto* screen = show(new ProjectReferenceLibraryScreen(*container));
  ASSERT_TRUE(waitUntil([&] { return screen->library()->model()->rowCount() == 1; }));
  // Painting is when a card needs its picture, so a forced repaint gives the grid its chance to
  // ask for it. The overlay pane below is repainted for the same reason.
  screen->library()->grid()->viewport()->repaint();
  auto* comparison = show(new ReferenceComparisonScreen(address, address));
  comparison->setMode(ImageComparisonMode::overlay);
  comparison->layeredPane()->repaint();
  // That something does not happen cannot be waited for as a condition, so events run for at least
  // 20 times 10 ms, 200 ms in all, before the server's record is checked.
  for (int round = 0; round < 20; ++round) {
    drainEvents();
    QTest::qWait(10);
  }
  // The comparison reports an address as a picture it cannot show, while the library card shows a
  // placeholder and no missing-file line.
  EXPECT_TRUE(comparison->referencePane()->isBroken());
  EXPECT_TRUE(screen->library()->model()->cardAt(0).missingLine.isEmpty());
  EXPECT_EQ(screen->library()->model()->cardAt(0).picture, ReferenceCard::Picture::placeholder);
  EXPECT_TRUE(server.received().isEmpty());
}

// While a write of the database's own fold holds the owner's gate, the
// library's writes wait for it without holding the window's thread, then
// land and show in the list.
TEST_F(ProjectReferenceLibraryTest, WritesWaitForTheFoldWithoutHoldingTheWindow) {
  const std::shared_ptr<ProjectSession> session = openSaga();
  // Only the row is needed: setting the primary flag does not depend on the picture, so no
  // kept.png is created.
  storeRow(*session, QStringLiteral("kept"), QStringLiteral("assets/references/unowned/face/kept.png"));
  const QString importFolder = session->package().root() + QStringLiteral("/assets/references/unowned/face");
  // True once the copy has its final name, which is the reference's id, an underscore and the
  // source's name. The id is made during the import, so a pattern stands in its place.
  const auto placed = [importFolder] {
    return QDir(importFolder).entryList({QStringLiteral("*_new.png")}, QDir::Files).size() == 1;
  };
  // Returns a copy, because the list it searches is a temporary that ends with the loop.
  const auto named = [this](const QString& name) {
    for (const ReferenceModel& reference : referencesNow()) {
      if (reference.name == name) return std::optional<ReferenceModel>(reference);
    }
    return std::optional<ReferenceModel>();
  };
  const struct {
    const char* name;
    std::function<QCoro::Task<void>()> act;
    // Where the action has come close to its write.
    std::function<bool()> atWrite;
    // Whether the change shows in the provider's list, which is what the screen displays. It must
    // be false while the gate is held and true afterwards.
    std::function<bool()> landed;
  } cases[] = {
      {"an import",
       [&] {
         return importReferenceDraft(container.get(), {.sourcePath = writePicture(pictures.filePath("new.png"), Qt::red),
                                                       .name = QStringLiteral("New")});
       },
       placed, [&] { return named(QStringLiteral("New")).has_value(); }},
      {"set primary",
       [&] { return setPrimaryReference(container.get(), named(QStringLiteral("Ref kept")).value()); }, [] { return true; },
       [&] { return named(QStringLiteral("Ref kept")).value().primary; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The gate is taken before the action starts, so the action cannot slip its write in first.
    // Each case has a hold of its own.
    testing::FoldWriteHold hold(session->database());
    // A QCoro task starts running when it is created, so the action is already on its way here
    // although nothing awaits it yet.
    QCoro::Task<void> action = c.act();
    ASSERT_TRUE(waitUntil(c.atWrite));
    // The file's name is flushed on its worker before the row is written.
    waitUntil([] { return false; }, 500);
    // The condition above never becomes true, so that wait simply runs this thread's events for
    // 500 ms. If the write had blocked the thread, the hold would have ended by the time control
    // came back here.
    EXPECT_TRUE(hold.holding()) << "the write held the window's thread until the fold's write ended";
    EXPECT_FALSE(c.landed());
    // The gate has to open before the blocking wait, since the action cannot finish its write
    // while it is held.
    hold.release();
    EXPECT_NO_THROW(blockingWait(std::move(action)));
    EXPECT_TRUE(c.landed());
  }
}

TEST_F(ProjectReferenceLibraryTest, JourneyFromTheLibraryToTheComparison) {
  const std::shared_ptr<ProjectSession> session = openSaga();
  const QString first = writePicture(pictures.filePath("first.png"), Qt::darkCyan, QSize(120, 90));
  const QString second = writePicture(pictures.filePath("second.png"), Qt::darkMagenta, QSize(120, 90));
  const QString generated = writePicture(pictures.filePath("generated.png"), Qt::yellow, QSize(120, 90));

  AppRouteContext context;
  // The pages that the routes build take their providers from this context, so they work on the
  // same container, and the same open project, as the test.
  context.providers = container.get();
  AppRouterConfig config;
  config.routes = appRoutes(context);
  config.initialLocation = QStringLiteral("/references");
  auto* view = show(new RouterView);
  // The view is the router's parent and so owns it.
  view->setRouter(new AppRouter(std::move(config), view));
  drainEvents();
  auto* screen = qobject_cast<ProjectReferenceLibraryScreen*>(view->currentPageWidget());
  ASSERT_NE(screen, nullptr);
  ReferenceLibraryScreen* library = screen->library();
  ASSERT_TRUE(waitUntil([&] { return library->isVisible(); }));

  // The imports run one after the other. Waiting for exactly one more row makes sure that the
  // first is finished and listed before the second dialog opens.
  for (const auto& [path, name] : {std::pair{first, QStringLiteral("First")}, std::pair{second, QStringLiteral("Second")}}) {
    const int before = library->model()->rowCount();
    importThroughDialog(library, path, name);
    ASSERT_TRUE(waitUntil([&] { return library->model()->rowCount() == before + 1; }));
  }
  EXPECT_EQ(noticeText(&window), QStringLiteral("Reference imported"));
  // The copies lie in the open package, wherever it is kept.
  const std::vector<db::Reference> rows = session->database().referenceDao().list(project);
  ASSERT_EQ(rows.size(), 2u);
  // The rows hold paths relative to the package, unlike the resolved paths in the model, so the
  // root is put in front before the file is looked for.
  for (const db::Reference& row : rows) {
    EXPECT_TRUE(row.filePath().startsWith(QStringLiteral("assets/references/unowned/face/"))) << row.filePath().toStdString();
    EXPECT_TRUE(QFileInfo(session->package().root() + QLatin1Char('/') + row.filePath()).isFile());
  }
  // The card shows the picture once it is decoded.
  ASSERT_TRUE(waitUntil([&] {
    // The repaint is repeated on each try. An empty optional or a null image keeps the wait going,
    // so it ends only on a picture that was really decoded.
    library->grid()->viewport()->repaint();
    const std::optional<QImage> thumbnail = library->model()->thumbnail(0, QSize(256, 256));
    return thumbnail && !thumbnail->isNull();
  }));
  EXPECT_EQ(library->model()->cardAt(0).picture, ReferenceCard::Picture::file);

  // Gives the name of the first primary reference, or an empty text when there is none.
  const auto primaryName = [&]() -> QString {
    for (int row = 0; row < library->model()->rowCount(); ++row) {
      if (library->model()->referenceAt(row).primary) return library->model()->referenceAt(row).name;
    }
    return {};
  };
  EXPECT_EQ(primaryName(), QString());
  // Row 1 is pressed and then moves up, because the primary reference is listed first. That is why
  // the star is looked for on row 0 afterwards.
  clickSetPrimary(library, 1);
  ASSERT_TRUE(waitUntil([&] { return !primaryName().isEmpty(); }));
  const QString star = primaryName();
  EXPECT_EQ(library->model()->cardAt(0).primaryMark, QStringLiteral("★ PRIMARY"));
  EXPECT_EQ(library->model()->referenceAt(0).name, star);
  // After the move, row 1 holds the reference that is not primary, so pressing the same row again
  // hands the flag to the other one.
  const int other = 1;
  clickSetPrimary(library, other);
  ASSERT_TRUE(waitUntil([&] { return primaryName() != star; }));
  // The DAO also lists the primary reference first, so this compares the stored state with what
  // the screen shows.
  EXPECT_EQ(session->database().referenceDao().list(project).front().name(), primaryName());

  // The model's path is already resolved to a full one, so the comparison page can use it without
  // knowing the package.
  const QString primaryPath = library->model()->referenceAt(0).filePath;
  view->router()->push(RouteLocation::build(QStringLiteral("/references/compare"),
                                            {{QStringLiteral("reference"), primaryPath},
                                             {QStringLiteral("generated"), generated}})
                           .text());
  drainEvents();
  auto* comparison = qobject_cast<ReferenceComparisonScreen*>(view->currentPageWidget());
  ASSERT_NE(comparison, nullptr);
  // A pane says whether its picture is broken only reliably after loading, so the check waits
  // until the screen has settled.
  ASSERT_TRUE(waitUntil([&] { return comparison->isSettled(); }));
  EXPECT_EQ(comparison->referenceImage()->location(), primaryPath);
  EXPECT_FALSE(comparison->referencePane()->isBroken());
  EXPECT_FALSE(comparison->generatedPane()->isBroken());
  // Each name serves twice: as the end of the button's object name and as the value expected in
  // the mode's qualified text.
  for (const char* mode : {"overlay", "swipe", "sideBySide"}) {
    comparison->findChild<QPushButton*>(QStringLiteral("comparison-mode-") + QLatin1String(mode))->click();
    drainEvents();
    EXPECT_EQ(toQualifiedText(comparison->mode()), QStringLiteral("ImageComparisonMode.") + QLatin1String(mode));
  }
  // The view lets go of the router while both still exist, before TearDown deletes the view.
  view->setRouter(nullptr);
}

}  // namespace
}  // namespace zelk::testing
