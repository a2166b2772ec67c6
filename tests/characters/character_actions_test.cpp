// The character providers and CharacterActions over an open session: the
// list and portrait answers, creation selecting the new character, and
// deletion keeping the selection honest.
#include "character_session_fixture.h"
#include "features/character/application/character_actions.h"
#include "features/character/application/character_portrait_importer.h"
#include "features/character/application/character_providers.h"
#include "support/thrown.h"

#include <QFile>
#include <QImage>

namespace zelk::testing {
namespace {

// The tests reach the providers through the fixture's container and compare their answers with the
// selection and the database. valueOf is the common way to read a provider that answers
// asynchronously.
class CharacterActionsTest : public CharacterSessionTest {
 protected:
  template <typename P>
  auto valueOf(const P& provider) {
    // After an invalidation a provider may still carry its old value while it loads the new one,
    // so data alone is not enough. EXPECT is used because ASSERT works only in functions that
    // return void.
    EXPECT_TRUE(waitUntil([&] {
      const auto state = container->read(provider);
      return state.isData() && !state.isLoading();
    }));
    return *container->read(provider).valueOrNull();
  }
};

TEST_F(CharacterActionsTest, ProvidersAnswerOnlyForTheOpenProject) {
  package = createPackage();
  restartWithCharacters();
  // Nothing is open yet, and the answers are an empty list and no value, not an error.
  EXPECT_TRUE(valueOf(characterControllerProvider(package.projectId())).empty());
  EXPECT_FALSE(valueOf(characterWorkspaceProvider(QStringLiteral("c1"))).has_value());
  open(package.projectId());
  const QString id = createCharacter(QStringLiteral("Ada"));
  // The list was already answered as empty above, so it is invalidated to make it read the new
  // row.
  container->invalidate(characterControllerProvider(package.projectId()));
  EXPECT_EQ(valueOf(characterControllerProvider(package.projectId())).size(), 1u);
  // A project is open here, but under another id, so the list must not hand out its characters.
  EXPECT_TRUE(valueOf(characterControllerProvider(QStringLiteral("another"))).empty());
  EXPECT_EQ(valueOf(characterIdentityProvider(id))->characterId, id);

  // The portrait: none without a path, for an empty path, for a removed file.
  const QString image = package.root() + QStringLiteral("/assets/portrait.png");
  // The file stays empty: the provider's answer depends on the file being there, not on a picture
  // that can be decoded.
  QFile file(image);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The order matters, because the last case deletes the file that two earlier ones need. A
  // relative path is resolved against the package's root, so assets/portrait.png leads to the same
  // file as the absolute path.
  const struct {
    const char* name;
    std::optional<QString> stored;
    bool removeFile;
    std::optional<QString> shown;
  } cases[] = {{"no path", std::nullopt, false, std::nullopt},
               {"empty path", QString(), false, std::nullopt},
               {"a file", image, false, image},
               {"a path inside the package", QStringLiteral("assets/portrait.png"), false, image},
               {"a path leaving the package", QStringLiteral("../outside.png"), false, std::nullopt},
               {"a removed file", image, true, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The path is written straight into the table behind the provider's back, so the provider has
    // to be invalidated before it is read.
    session()->database().execute(QStringLiteral("UPDATE assets SET thumbnail_path = ? WHERE id = ?"),
                                  {sql::SqlValue(c.stored), id});
    if (c.removeFile) QFile::remove(image);
    container->invalidate(characterPortraitProvider(id));
    EXPECT_EQ(valueOf(characterPortraitProvider(id)), c.shown);
  }
}

TEST_F(CharacterActionsTest, CreateSelectsTheNewCharacterAndDeleteClearsOnlyItsOwnSelection) {
  openNewProject();
  const QString projectId = package.projectId();
  CharacterActions actions(*container, projectId);
  const QString first = blockingWait(actions.create(QStringLiteral("Ada")));
  EXPECT_EQ(container->read(selectionProvider), (SelectionModel{first, AssetType::character, projectId}));
  // The test does not invalidate the list here, so create has to refresh it itself.
  EXPECT_EQ(valueOf(characterControllerProvider(projectId)).front().assetId, first);
  const QString second = blockingWait(actions.create(QStringLiteral("Bo")));

  // Deleting another character leaves the selection.
  blockingWait(actions.deleteCharacter(first, CharacterDeletionDecision::unlink));
  // The second character became the selection when it was created. Deleting the first must compare
  // ids and not clear whatever is selected.
  EXPECT_EQ(container->read(selectionProvider), (SelectionModel{second, AssetType::character, projectId}));
  ASSERT_EQ(valueOf(characterControllerProvider(projectId)).size(), 1u);
  blockingWait(actions.deleteCharacter(second, CharacterDeletionDecision::unlink));
  EXPECT_FALSE(container->read(selectionProvider).has_value());
  EXPECT_TRUE(valueOf(characterControllerProvider(projectId)).empty());

  // These actions are bound to an id that is not open. The character has already been deleted, yet
  // the error names the session, so the project is checked before the character is looked up.
  CharacterActions elsewhere(*container, QStringLiteral("another"));
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(elsewhere.reviewDeletion(second)); }),
            QStringLiteral("No active project session"));
  EXPECT_EQ(failureOf<StateError>([&] {
              blockingWait(elsewhere.deleteCharacter(second, CharacterDeletionDecision::unlink));
            }),
            QStringLiteral("No active project session"));
}

TEST_F(CharacterActionsTest, AFailedCreationChangesNeitherListNorSelection) {
  openNewProject();
  const QString projectId = package.projectId();
  // Reading the list first means that there is an answer which a failed creation could wrongly
  // change.
  const std::vector<CharacterModel> before = valueOf(characterControllerProvider(projectId));
  // A file where the character folders go.
  QFile blocker(package.assetsDirectory() + QStringLiteral("/characters"));
  // The folder has to go before the file is opened, since a file cannot be created where a
  // directory stands. The QFile above only names the path until open is called.
  QDir(package.assetsDirectory() + QStringLiteral("/characters")).removeRecursively();
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  CharacterActions actions(*container, projectId);
  // No folder can be made beneath a plain file, so the creation fails on the disk. The zero count
  // below shows that no asset row is left behind.
  EXPECT_TRUE(thrownBy<FileSystemException>([&] { blockingWait(actions.create(QStringLiteral("Ada"))); }));
  EXPECT_FALSE(container->read(selectionProvider).has_value());
  EXPECT_EQ(shell(QStringLiteral("SELECT COUNT(*) FROM assets;")), QStringLiteral("0"));
  EXPECT_TRUE(before.empty());
}

TEST_F(CharacterActionsTest, APortraitIsImportedAsTheCharacterAssetsThumbnail) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  const QString source = root() + QStringLiteral("/face.png");
  QImage face(32, 32, QImage::Format_RGB32);
  face.fill(Qt::darkRed);
  ASSERT_TRUE(face.save(source));

  // The returned path is that of the package's own copy, which starts with the character's id, and
  // not the path of the source.
  const QString stored = blockingWait(container->read(characterPortraitImporterProvider)->importFromFile(*container, id, source));
  EXPECT_TRUE(stored.startsWith(package.assetsDirectory() + QStringLiteral("/asset_thumbnails/") + id + QLatin1Char('_')));
  // The importer is called directly here, so the test itself asks for a fresh portrait answer.
  container->invalidate(characterPortraitProvider(id));
  EXPECT_EQ(valueOf(characterPortraitProvider(id)), stored);
}

}  // namespace
}  // namespace zelk::testing
