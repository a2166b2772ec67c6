// The thumbnail card, the favourite star and the reference card as a user
// meets them over an open project.
#include "assets_fixture.h"
#include "core/async/completer.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "features/assets/application/asset_providers.h"
#include "features/assets/presentation/asset_favorite_button.h"
#include "features/assets/presentation/asset_thumbnail_card.h"
#include "features/assets/presentation/isolated_asset_reference_card.h"
#include "features/relations/application/relation_command.h"
#include "features/relations/application/relation_repository.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace zelk::testing {
namespace {

// Holds the first read of a row back until the test lets it through.
Completer<void>* rowGate = nullptr;

// Stands in for the provider's own loader. The real load is started before the wait, so only its
// result is held back. With no gate, or a completed one, the row passes straight through, which
// keeps the later rereads in a test from hanging. The id is taken by value because the coroutine
// outlives the call that started it.
QCoro::Task<std::optional<db::Asset>> gatedRow(Ref ref, QString assetId) {
  QCoro::Task<std::optional<db::Asset>> row = loadSupportingAsset(ref, std::move(assetId));
  if (rowGate != nullptr && !rowGate->isCompleted()) co_await rowGate->future();
  co_return co_await std::move(row);
}

class AssetViewsTest : public AssetsProjectTest {
 protected:
  void SetUp() override {
    // The base comes first: asset() writes into the project that it opens.
    AssetsProjectTest::SetUp();
    asset(QStringLiteral("a1"), QStringLiteral("Lantern"), QStringLiteral("prop"));
    // Parented to the window, which owns it; notice() finds it again through the same window.
    new NoticeHost(&window);
    window.resize(420, 700);
  }
  // Gives the text of the current notice's first label, or an empty string when no notice is up.
  QString notice() const {
    ZelkNotice* current = NoticeHost::of(&window)->current();
    return current == nullptr ? QString() : current->findChild<QLabel*>()->text();
  }
  QString pressAddImage(AssetThumbnailCard& card) {
    // The spy is set up before the click, so a signal sent during the click itself is counted too.
    QSignalSpy finished(&card, &AssetThumbnailCard::importFinished);
    card.findChild<QPushButton*>(QStringLiteral("asset-thumbnail-add"))->click();
    EXPECT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    // The notice is read only after pending events have run, since it may be put up by one of
    // them.
    drainEvents();
    return notice();
  }

  // Parent of the cards and stars that the tests create with new. As a member of the derived class
  // it is destroyed, with its children, before the members of the base fixture.
  QWidget window;
};

TEST_F(AssetViewsTest, TheThumbnailCardImportsAPictureAndSaysWhyOneWasRefused) {
  auto* card = new AssetThumbnailCard(*container, QStringLiteral("a1"), QStringLiteral("Design View"),
                                      QStringLiteral("asset_category"), 0.8, &window);
  window.show();
  drainEvents();
  EXPECT_EQ(card->shownFile(), QString()) << "the placeholder";

  // The answer is laid ready before the press, because the click is what asks for a file.
  dialogs->answer(picture(QStringLiteral("Photo.PNG")));
  EXPECT_EQ(pressAddImage(*card), QStringLiteral("Image updated."));
  ASSERT_EQ(dialogs->fileRequests.size(), 1U);
  EXPECT_EQ(dialogs->fileRequests[0][0].label, QStringLiteral("Images"));
  EXPECT_EQ(dialogs->fileRequests[0][0].extensions.join(','), QStringLiteral("png,jpg,jpeg,webp,gif"));
  // The end of the import and the card's own reread of the picture are separate steps, so the new
  // file is waited for.
  ASSERT_TRUE(waitUntil([&] { return !card->shownFile().isEmpty(); }));
  EXPECT_EQ(card->shownFile(), stored(QStringLiteral("a1")));

  // A name typed into the dialog need not obey its filter, so the importer has to refuse the
  // extension itself, and the card has to show that reason.
  dialogs->answer(m_root.path() + QStringLiteral("/typed.bmp"));
  writeTextFile(m_root.path() + QStringLiteral("/typed.bmp"), "BM");
  EXPECT_EQ(pressAddImage(*card), QStringLiteral("Image import failed: Unsupported image extension: .bmp"));
  EXPECT_EQ(card->shownFile(), stored(QStringLiteral("a1"))) << "nothing else changes";

  // A row naming a file that is gone shows the placeholder again.
  QFile::remove(stored(QStringLiteral("a1")));
  // Deleting the file does not by itself make the provider answer anew; dropping its cached result
  // does.
  container->invalidate(assetThumbnailProvider(QStringLiteral("a1")));
  ASSERT_TRUE(waitUntil([&] { return card->shownFile().isEmpty(); }));
}

TEST_F(AssetViewsTest, WithoutAProjectTheCardOffersNoImportAndTheStarDoesNothing) {
  // Closed before the widgets are made, so they meet the missing project from the start.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  auto* card = new AssetThumbnailCard(*container, QStringLiteral("a1"), QStringLiteral("Design View"),
                                      QStringLiteral("asset_category"), 0.8, &window);
  auto* star = new AssetFavoriteButton(*container, QStringLiteral("a1"), 17, true, &window);
  window.show();
  drainEvents();
  EXPECT_FALSE(card->findChild<QPushButton*>(QStringLiteral("asset-thumbnail-add"))->isVisible());
  EXPECT_FALSE(star->isEnabled());
  // The disabled star cannot be pressed, so the writer behind it is called directly. It must
  // finish without throwing even though there is no project to write to.
  blockingWait(container->read(assetFavoriteWriterProvider)(QStringLiteral("a1"), true));
  // Reopened only to look at the row: the flag must still be 0 although true was passed.
  session = open(projectId());
  EXPECT_EQ(stored(QStringLiteral("a1"), QStringLiteral("favorite")), QStringLiteral("0"));
}

TEST_F(AssetViewsTest, TheStarWaitsForTheRowThenTogglesItsFlag) {
  // Set to 1 so that the loaded state differs from the tooltip shown while waiting; with 0 the two
  // would look alike.
  session->database().execute(QStringLiteral("UPDATE assets SET favorite = 1 WHERE id = 'a1'"));
  Completer<void> gate;
  // Put in place before the container is reopened with the override, so that the first read
  // already meets it.
  rowGate = &gate;
  reopenWith({supportingAssetProvider.overrideWith(gatedRow)});
  auto* star = new AssetFavoriteButton(*container, QStringLiteral("a1"), 17, true, &window);
  window.show();
  drainEvents();
  // Before the row has loaded, though the row is a favourite.
  EXPECT_FALSE(star->isEnabled());
  EXPECT_EQ(star->toolTip(), QStringLiteral("Add to favorites"));
  gate.complete();
  ASSERT_TRUE(waitUntil([&] { return star->isEnabled(); }));
  EXPECT_EQ(star->toolTip(), QStringLiteral("Remove from favorites"));
  // The gate lives on this test's stack, so the global pointer must not outlast it.
  rowGate = nullptr;

  // The flag starts at 1, so the first press stores 0 and the second 1 again; the tooltip names
  // what the next press would do.
  const struct {
    QString flag;
    QString tooltip;
  } presses[] = {{"0", "Add to favorites"}, {"1", "Remove from favorites"}};
  for (const auto& press : presses) {
    QTest::mouseClick(star, Qt::LeftButton);
    // Both conditions are needed: the star must be ready for the next press and must already show
    // the new state.
    ASSERT_TRUE(waitUntil([&] { return star->isEnabled() && star->toolTip() == press.tooltip; }));
    EXPECT_EQ(stored(QStringLiteral("a1"), QStringLiteral("favorite")), press.flag);
  }
}

TEST_F(AssetViewsTest, AnUndoOnTheBusReadsTheRowAgain) {
  asset(QStringLiteral("c1"), QStringLiteral("Ilse"), QStringLiteral("character"));
  // The returned handle is kept so that the provider stays listened to throughout the test, as it
  // would be under a visible widget.
  auto watched = container->listen(supportingAssetProvider(QStringLiteral("a1")), [](const auto&) {});
  drainEvents();
  auto command = RelationCommand::create(QStringLiteral("relation.create:c1:1"), projectId(),
                                         std::make_shared<RelationRepositoryImpl>(session->database()),
                                         QStringLiteral("c1"), QStringLiteral("a1"), AssetRelationType::uses);
  blockingWait(session->mutationRuntime().bus().execute(command));
  // Written past the bus, so this change announces nothing. The new name can be seen only if the
  // undo that follows makes the provider read again.
  session->database().execute(QStringLiteral("UPDATE assets SET name = 'Storm Lantern' WHERE id = 'a1'"));
  blockingWait(session->mutationRuntime().bus().undo());
  ASSERT_TRUE(waitUntil([&] {
    const auto state = container->read(supportingAssetProvider(QStringLiteral("a1")));
    // Two layers are checked before the name is read: the state must hold data, and the optional
    // row inside must not be empty.
    return state.isData() && *state.valueOrNull() && (*state.valueOrNull())->name() == "Storm Lantern";
  }));
}

TEST(TransparencyCheckerboard, FillsEveryOtherCellFromTheTopLeftCorner) {
  const QColor background = QColor::fromRgba(0xFF24242A);
  // Not a multiple of the 16 pixel cell on purpose: the third column is 8 pixels wide and the
  // second row 4 high, so cut-off cells are covered.
  QImage image(40, 20, QImage::Format_ARGB32);
  image.fill(background);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter painter(&image);
    paintTransparencyCheckerboard(painter, QRectF(0, 0, 40, 20));
  }
  const struct {
    int column;
    int row;
    bool filled;
  } cells[] = {{0, 0, true}, {1, 0, false}, {2, 0, true}, {0, 1, false}, {1, 1, true}, {2, 1, false}};
  for (const auto& cell : cells) {
    // The centre of the cell's part inside the area.
    const int x = std::min(cell.column * 16 + 8, 39);
    // Row 1 gives 16 + 2 = 18, inside the 4 pixels left to it. For x the limit does matter: column
    // 2 gives 2 * 16 + 8 = 40, one past the edge, and is held at 39.
    const int y = std::min(cell.row * 16 + 2, 19);
    // Cells whose column and row add up to an even number are filled, such as 1,1. Only a
    // difference from the background is asked for, not a particular colour.
    EXPECT_EQ(image.pixelColor(x, y) != background, cell.filled) << cell.column << "," << cell.row;
  }
}

TEST_F(AssetViewsTest, TheReferenceCardShowsAPictureOrAnAddButton) {
  const QString photo = picture(QStringLiteral("ref.png"));
  int added = 0;
  const struct {
    const char* name;
    std::optional<QString> image;
    bool withAction;
    bool picture;
    bool addEnabled;
  } cases[] = {
      {"a picture", photo, false, true, false},
      {"a missing file", m_root.path() + "/gone.png", true, false, true},
      {"no picture, no action", std::nullopt, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty std::function stands for a card without an action. The description is two blanks,
    // which must count as no text.
    IsolatedAssetReferenceCard card(QStringLiteral("Lantern"), QStringLiteral("Item"), QStringLiteral("  "), c.image,
                                    c.withAction ? std::function<void()>([&added] { ++added; })
                                                 : std::function<void()>());
    EXPECT_EQ(card.showsPicture(), c.picture);
    auto* add = card.findChild<QPushButton*>(QStringLiteral("isolated-reference-add"));
    // A card may leave the button out or show it disabled; either counts as not offering to add.
    EXPECT_EQ(add != nullptr && add->isEnabled(), c.addEnabled);
    if (add != nullptr && add->isEnabled()) add->click();
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("isolated-reference-text")), nullptr)
        << "a blank description is left out";
    EXPECT_NE(card.findChild<QWidget*>(QStringLiteral("isolated-reference-image-area")), nullptr);
    EXPECT_NE(card.findChild<QWidget*>(QStringLiteral("isolated-reference-description")), nullptr);
  }
  // Only the case with a missing file has both an action and no picture to show, so exactly one
  // click gets through.
  EXPECT_EQ(added, 1);
}

}  // namespace
}  // namespace zelk::testing
