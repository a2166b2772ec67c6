// The character values' copy rules and where a character's folder may lie.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "features/character/data/character_folder.h"
#include "features/character/domain/character_model.h"

namespace zelk::testing {
namespace {

TEST(CharacterValues, CopyWithKeepsWhatItCannotChange) {
  CharacterModel model;
  model.displayName = QStringLiteral("Ada");
  model.alias = QStringLiteral("Countess");
  model.biography = QStringLiteral("Bio");
  model.age = 30;
  model.heightCm = 170.0;
  // Sets the name and nothing else; a field left unset in the changes keeps the model's value.
  CharacterModel::Changes rename;
  rename.displayName = QStringLiteral("Eve");
  const CharacterModel renamed = model.copyWith(rename);
  EXPECT_EQ(renamed.displayName, QStringLiteral("Eve"));
  EXPECT_EQ(renamed.age, 30);  // none keeps the old age
  EXPECT_EQ(renamed.heightCm, 170.0);
  EXPECT_EQ(renamed.alias, QStringLiteral("Countess"));
  EXPECT_EQ(renamed.biography, QStringLiteral("Bio"));
  CharacterModel::Changes older;
  older.age = 41;
  EXPECT_EQ(model.copyWith(older).age, 41);

  // weaponLock is set against its default of false, so its survival shows a copy and not a fresh
  // default. faceLock goes the other way: an explicit false is a change, not an unset field.
  CharacterIdentityProfile profile;
  profile.weaponLock = true;
  CharacterIdentityProfile::Changes changes;
  changes.faceLock = false;
  changes.notes = QStringLiteral("n");
  const CharacterIdentityProfile next = profile.copyWith(changes);
  EXPECT_FALSE(next.faceLock);
  EXPECT_TRUE(next.hairLock);
  EXPECT_TRUE(next.weaponLock);
  EXPECT_FALSE(next.accessoryLock);
  EXPECT_EQ(next.notes, QStringLiteral("n"));
}

TEST(CharacterValues, DefaultProfileAndEmptyScopeState) {
  const CharacterIdentityProfile profile;
  EXPECT_TRUE(profile.faceLock && profile.hairLock && profile.bodyLock && profile.colorLock);
  EXPECT_FALSE(profile.outfitLock || profile.weaponLock || profile.accessoryLock);
  EXPECT_TRUE(profile.notes.isEmpty());
  EXPECT_FALSE(CharacterScopeState::empty().identity.has_value());
  EXPECT_FALSE(CharacterScopeState::empty().novelRelationState.has_value());
  // The text carries the enum's type name in front of the value.
  EXPECT_EQ(toString(CharacterScopeLayer::universeTimeline), QStringLiteral("CharacterScopeLayer.universeTimeline"));
}

TEST(CharacterFolder, OnlyPlainIdsResolveInsideTheCharactersFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path() + QStringLiteral("/Kept Elsewhere");
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/assets/characters")));
  ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/outside")));
  // The link sits inside the characters folder under a plain name but leads out of it.
  ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/outside"),
                          root + QStringLiteral("/assets/characters/linked")));

  // The folder c-1 was not created above, so an id resolves without its folder existing.
  const std::optional<QString> plain = characterFolderIn(root, QStringLiteral("c-1"));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(*plain, root + QStringLiteral("/assets/characters/c-1"));

  // A null id and "." would name the characters folder itself, ".." and "../x" climb out of it,
  // and a slash or backslash makes a path of the id. "linked" is harmless as text and is refused
  // for where it leads, so looking at the id's characters alone would not be enough.
  for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"),
                           QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("/abs"),
                           QStringLiteral("linked")}) {
    EXPECT_FALSE(characterFolderIn(root, id).has_value()) << id.toStdString();
  }
}

}  // namespace
}  // namespace zelk::testing
