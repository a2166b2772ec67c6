// An identity edit becomes a rename and an update, each its own undo step,
// only for what changed; a profile change becomes one identity update.
#include "character_session_fixture.h"
#include "features/character/application/character_identity_actions.h"
#include "features/character/application/character_providers.h"
#include "support/thrown.h"

namespace zelk::testing {
namespace {

// Applies edits through CharacterIdentityActions and checks which commands they became and what
// was stored. A test reads the character, turns it into a draft, changes the draft and passes both
// on, so that the difference between them decides on a rename, an update, both or neither. Undo
// steps are then counted against the commands, and a separate test covers the identity profile,
// which has its own update.
class CharacterIdentityActionsTest : public CharacterSessionTest {
 protected:
  // The command types in the order they were recorded, joined by commas; empty when the history
  // has no rows.
  QString commands() {
    return shell(QStringLiteral("SELECT group_concat(command_type, ',') FROM (SELECT command_type FROM "
                                "command_history_entries ORDER BY rowid);"));
  }
  // An empty age or height is shown as '-', because joining a NULL with || would turn the whole
  // row into NULL.
  QString stored(const QString& id) {
    return shell(QStringLiteral("SELECT c.display_name || '|' || c.alias || '|' || coalesce(c.age, '-') || '|' || "
                                "coalesce(c.height_cm, '-') || '|' || a.name FROM characters c JOIN assets a ON "
                                "a.id = c.asset_id WHERE c.asset_id = '%1';")
                     .arg(id));
  }
  // The fields are filled by position, so this list must follow the order in which the draft
  // declares them. Many of them are texts, and a swapped pair would still compile.
  static CharacterIdentityDraft draftOf(const CharacterModel& m) {
    return CharacterIdentityDraft{m.displayName, m.alias,  m.age,  m.heightCm,  m.gender,
                                  m.hair,        m.eyes,   m.voice, m.biography, m.personality};
  }
};

TEST_F(CharacterIdentityActionsTest, AppliesOnlyWhatChangedAsSeparateSteps) {
  openNewProject();
  const struct {
    const char* name;
    // Written to the row before the edit. The value "Scout " shows that an untouched draft can
    // still cause an update, because the edit trims the alias and the result differs from what is
    // stored.
    QString storedAlias;
    std::function<void(CharacterIdentityDraft&)> edit;
    QString commands;
    QString stored;  // name|alias|age|height|asset name
    // Equals the number of commands expected, since each is undone on its own.
    int undoSteps;
  } cases[] = {
      {"name only", "", [](CharacterIdentityDraft& d) { d.name = QStringLiteral(" Eve "); }, "character.rename",
       "Eve||30|170.0|Eve", 1},
      {"alias only", "", [](CharacterIdentityDraft& d) { d.alias = QStringLiteral("Scout"); }, "character.update",
       "Ada|Scout|30|170.0|Ada", 1},
      {"both", "",
       [](CharacterIdentityDraft& d) {
         d.name = QStringLiteral("Eve");
         d.alias = QStringLiteral("Scout");
       },
       "character.rename,character.update", "Eve|Scout|30|170.0|Eve", 2},
      {"nothing", "", [](CharacterIdentityDraft&) {}, "", "Ada||30|170.0|Ada", 0},
      {"stored alias with a trailing blank", "Scout ", [](CharacterIdentityDraft&) {}, "character.update",
       "Ada|Scout|30|170.0|Ada", 1},
      {"blank name", "",
       [](CharacterIdentityDraft& d) {
         // A name of blanks alone counts as no change of name: the alias is still saved and no
         // rename is recorded.
         d.name = QStringLiteral("   ");
         d.alias = QStringLiteral("Scout");
       },
       "character.update", "Ada|Scout|30|170.0|Ada", 1},
      {"no age or height", "",
       [](CharacterIdentityDraft& d) {
         // An empty value in the draft clears the stored one, which stored() then shows as '-'.
         d.age.reset();
         d.height.reset();
       },
       "character.update", "Ada||-|-|Ada", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the rows of earlier cases, so commands() lists this case alone. The earlier
    // characters remain, which is why stored() selects by id.
    shell(QStringLiteral("DELETE FROM command_history_entries;"));
    const QString id = createCharacter(QStringLiteral("Ada"));
    session()->database().execute(
        QStringLiteral("UPDATE characters SET age = 30, height_cm = 170, alias = ? WHERE asset_id = ?"),
        {c.storedAlias, id});
    // Read after the SQL above, so the draft starts from the stored values and differs only by
    // what the case edits.
    const CharacterModel shown = character(id);
    CharacterIdentityDraft draft = draftOf(shown);
    c.edit(draft);
    blockingWait(CharacterIdentityActions(*container).applyEdit(shown, draft));
    EXPECT_EQ(commands(), c.commands);
    EXPECT_EQ(stored(id), c.stored);
    for (int i = 0; i < c.undoSteps; ++i) blockingWait(bus().undo());
    // Undo must bring back the exact former row, including the blank at the end of "Scout ".
    EXPECT_EQ(stored(id), QStringLiteral("Ada|%1|30|170.0|Ada").arg(c.storedAlias));
  }
}

TEST_F(CharacterIdentityActionsTest, AnEditThatChangesNothingStillRefreshesTheCharacterAndTheList) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  const QString projectId = package.projectId();
  const CharacterModel shown = character(id);
  // Both providers must hold the old alias before the row is changed; otherwise a first load could
  // read Scout and the test would pass without any refresh.
  ASSERT_TRUE(waitUntil([&] { return container->read(characterWorkspaceProvider(id)).isData(); }));
  ASSERT_TRUE(waitUntil([&] { return container->read(characterControllerProvider(projectId)).isData(); }));
  // Written behind the providers' back.
  session()->database().execute(QStringLiteral("UPDATE characters SET alias = 'Scout' WHERE asset_id = ?"), {id});
  // The model and the draft both predate the SQL change, so they agree and no command is recorded,
  // yet both providers have to read the row again.
  blockingWait(CharacterIdentityActions(*container).applyEdit(shown, draftOf(shown)));
  EXPECT_EQ(commands(), QString());
  EXPECT_TRUE(waitUntil([&] {
    const auto value = container->read(characterWorkspaceProvider(id));
    return value.isData() && (*value.valueOrNull())->alias == QLatin1String("Scout");
  }));
  EXPECT_TRUE(waitUntil([&] {
    const auto value = container->read(characterControllerProvider(projectId));
    return value.isData() && value.valueOrNull()->front().alias == QLatin1String("Scout");
  }));
}

TEST_F(CharacterIdentityActionsTest, AProfileChangeIsOneIdentityUpdateAndNeedsAStoredProfile) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  CharacterIdentityProfile profile = *repository()->getIdentity(id);
  profile.faceLock = false;
  blockingWait(CharacterIdentityActions(*container).update(profile));
  // Of the command id only the length is compared, not the value.
  EXPECT_EQ(shell(QStringLiteral("SELECT command_type || '|' || label || '|' || length(id) FROM "
                                 "command_history_entries;")),
            QStringLiteral("character.identity.update|Update Character Identity|36"));
  EXPECT_FALSE(repository()->getIdentity(id)->faceLock);

  // Characters restored from a novel archive have no profile row.
  session()->database().execute(QStringLiteral("DELETE FROM character_identity_profiles WHERE character_id = ?"), {id});
  // With no row to update, the action refuses instead of inserting one.
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(CharacterIdentityActions(*container).update(profile)); }),
            QStringLiteral("Character identity profile not found"));
  // The one row is from the successful update above.
  EXPECT_EQ(shell(QStringLiteral("SELECT COUNT(*) FROM command_history_entries;")), QStringLiteral("1"));
  EXPECT_EQ(shell(QStringLiteral("SELECT COUNT(*) FROM character_identity_profiles;")), QStringLiteral("0"));
}

}  // namespace
}  // namespace zelk::testing
