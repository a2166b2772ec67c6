// The character commands through a real session's command bus: what the
// history stores, undo and redo, replay after a reopen, the refusals that
// write nothing, and what a rename asks of the lore links.
#include "character_session_fixture.h"
#include "features/character/application/character_commands.h"
#include "features/character/application/character_identity_actions.h"
#include "features/story/application/create_story_service.h"
#include "project_store/commands/command_history.h"
#include "database/sql/idle_log_fold.h"
#include "support/async/wait_until.h"
#include "support/thrown.h"

#include <chrono>
#include <random>
#include <thread>

namespace zelk::testing {
namespace {

// Drives character commands through the bus of an open project and judges them mostly from
// outside, by reading the tables with SQL. A test opens a project, creates a character, then
// executes, undoes or redoes commands and compares rows, models and recorded lore-link calls. The
// project must be open before rename() is called, since the command takes its project id and
// repository from the session. FoldingLoreLinks lets the last two tests bring a log fold into the
// middle of a rename.
class CharacterCommandsTest : public CharacterSessionTest {
 protected:
  // Gives one line per history row, columns joined by '|'. Ordering by rowid keeps the rows in the
  // order they were inserted, so a test can compare the whole history as one string.
  QString historyRows() {
    return shell(QStringLiteral("SELECT command_type, label, payload, undo_payload, status FROM "
                                "command_history_entries ORDER BY rowid;"));
  }
  // Closes the project and opens the same one in a restarted container, so the undo and redo
  // stacks seen afterwards are those rebuilt from the stored rows.
  void reopen() {
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    restartWithCharacters();
    open(package.projectId());
  }
  // Only builds the command; the caller executes it. The new name comes before the old one, and
  // the old name is taken as given rather than read from the database, so callers must pass the
  // name the character has at that moment.
  std::shared_ptr<RenameCharacterCommand> rename(const QString& id, const QString& to, const QString& from,
                                                 std::shared_ptr<LoreLinkRetargeting> links) {
    // The counter keeps ids apart when one test renames the same character several times: the
    // first rename ends in ":1", the next in ":2".
    const QString commandId = QStringLiteral("character.rename:%1:%2").arg(id).arg(++m_commands);
    return std::make_shared<RenameCharacterCommand>(id, commandId, to, from, package.projectId(), repository(),
                                                    std::move(links));
  }
  int m_commands = 0;
};

TEST_F(CharacterCommandsTest, AnIdentityEditIsStoredAsTwoRowsThatUndoRedoAndComeBackAfterAReopen) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  // Set by plain SQL so that no command is recorded for it. The draft below repeats 30 and 170,
  // which leaves name and alias as the only differences.
  session()->database().execute(QStringLiteral("UPDATE characters SET age = 30, height_cm = 170 WHERE asset_id = ?"),
                                {id});
  CharacterIdentityDraft draft;
  draft.name = QStringLiteral("Eve");
  draft.alias = QStringLiteral("Scout");
  draft.age = 30;
  draft.height = 170.0;
  blockingWait(CharacterIdentityActions(*container).applyEdit(character(id), draft));

  const QString p = package.projectId();
  // Both snapshots say "Eve" because the rename runs first: the update's old state already carries
  // the new name, and the two differ only in alias. Undoing in reverse order therefore passes
  // through Eve without alias before it reaches Ada.
  const QString fields = QStringLiteral(R"("assetId":"%1","projectId":"%2","displayName":"Eve","alias":"%3",)"
                                        R"("biography":"","personality":"","gender":"","age":30,"heightCm":170.0,)"
                                        R"("hair":"","eyes":"","skin":"","voice":"")");
  const QString before = QLatin1Char('{') + fields.arg(id, p, QString()) + QLatin1Char('}');
  const QString after = QLatin1Char('{') + fields.arg(id, p, QStringLiteral("Scout")) + QLatin1Char('}');
  // The update's undo payload is the same text as the "old" part of its payload, while the
  // rename's undo payload needs only the id and the former name.
  EXPECT_EQ(historyRows(),
            QStringLiteral("character.rename|Rename Ada|{\"characterId\":\"%1\",\"oldName\":\"Ada\",\"newName\":\"Eve\"}|"
                           "{\"characterId\":\"%1\",\"name\":\"Ada\"}|applied\n")
                    .arg(id) +
                QStringLiteral("character.update|Update Character|{\"characterId\":\"%1\",\"old\":%2,\"new\":%3}|%2|applied")
                    .arg(id, before, after));

  // The first undo takes back the update, the second the rename. The name is then checked on both
  // the character and its asset, since a rename has to change the two together.
  blockingWait(bus().undo());
  blockingWait(bus().undo());
  EXPECT_EQ(shell(QStringLiteral("SELECT c.display_name || '|' || c.alias || '|' || a.name FROM characters c "
                                 "JOIN assets a ON a.id = c.asset_id;")),
            QStringLiteral("Ada||Ada"));

  reopen();
  // The update was undone first and so lies at the bottom; the rename, undone last, is at the back
  // and is redone first.
  const std::vector<CommandHistory::CommandPtr> redo = bus().history().redoCommands();
  ASSERT_EQ(redo.size(), 2u);
  EXPECT_EQ(redo[0]->commandType(), QStringLiteral("character.update"));
  EXPECT_EQ(redo[1]->commandType(), QStringLiteral("character.rename"));
  blockingWait(bus().redo());
  blockingWait(bus().redo());
  EXPECT_EQ(character(id).displayName, QStringLiteral("Eve"));
  EXPECT_EQ(character(id).alias, QStringLiteral("Scout"));
  EXPECT_EQ(character(id).heightCm, 170.0);
}

TEST_F(CharacterCommandsTest, ReplayTakesTheRenameLabelFromItsOldNameAndSkipsABrokenRecord) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  blockingWait(bus().execute(rename(id, QStringLiteral("Eve"), QStringLiteral("Ada"), loreBacklinkRetargeting())));
  // Copied after the rename, so the name stays Eve and the update changes the alias alone.
  CharacterModel edited = character(id);
  edited.alias = QStringLiteral("Scout");
  blockingWait(bus().execute(std::make_shared<UpdateCharacterCommand>(QStringLiteral("u1"), package.projectId(),
                                                                      QStringLiteral("Update Character"),
                                                                      repository(), character(id), edited)));
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  // The rows are altered while the project is closed, because the next open is what reads them.
  // The payload for u1 is still valid JSON but lacks nearly every character field, so it can be
  // parsed and yet not be turned into a command.
  shell(QStringLiteral("UPDATE command_history_entries SET label = 'Altered' WHERE command_type = 'character.rename';"
                       "UPDATE command_history_entries SET payload = '{\"old\":{\"assetId\":\"x\"},\"new\":{}}' "
                       "WHERE id = 'u1';"));
  restartWithCharacters();
  open(package.projectId());

  const std::vector<CommandHistory::CommandPtr> undo = bus().history().undoCommands();
  // Only the rename comes back. The broken update is left out and its row marked abandoned,
  // without keeping the project from opening or the other command from being rebuilt.
  ASSERT_EQ(undo.size(), 1u);
  // The stored label now reads "Altered", so "Rename Ada" can only have been made from the old
  // name in the payload.
  EXPECT_EQ(std::dynamic_pointer_cast<BaseCommand>(undo[0])->label(), QStringLiteral("Rename Ada"));
  EXPECT_EQ(shell(QStringLiteral("SELECT status FROM command_history_entries WHERE id = 'u1';")),
            QStringLiteral("abandoned"));
  blockingWait(bus().undo());
  EXPECT_EQ(character(id).displayName, QStringLiteral("Ada"));
}

TEST_F(CharacterCommandsTest, RefusalsWriteNothing) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  const QString other = createCharacter(QStringLiteral("Bo"));
  const CharacterModel ada = character(id);
  CharacterModel foreign = ada;
  foreign.projectId = QStringLiteral("elsewhere");
  CharacterIdentityProfile face = *repository()->getIdentity(id);
  // The changed notes are a marker: had the identity update written anything, the count of
  // profiles with notes at the end would not be 0.
  CharacterIdentityProfile otherFace = *repository()->getIdentity(other);
  otherFace.notes = QStringLiteral("changed");
  CharacterModel renamedAda = ada;
  renamedAda.displayName = QStringLiteral("Zed");
  auto links = std::make_shared<RecordingLoreLinks>();
  // Names listed here are reported as link targets of another entity, which makes the rename to
  // Zed fail.
  links->taken = {QStringLiteral("Zed")};

  // The fixed id "u" can serve more than one case, because a refused command leaves no history row
  // to clash with.
  const auto update = [&](CharacterModel before, CharacterModel after) {
    return std::make_shared<UpdateCharacterCommand>(QStringLiteral("u"), package.projectId(),
                                                    QStringLiteral("Update Character"), repository(), before, after);
  };
  const struct {
    const char* name;
    std::shared_ptr<AppCommand> command;
    QString message;
  } cases[] = {
      {"rename of a missing character", rename(QStringLiteral("gone"), QStringLiteral("X"), QStringLiteral("Y"), links),
       QStringLiteral("Character is not available in the active project")},
      {"update between two characters", update(ada, character(other)),
       QStringLiteral("Character update does not belong to active project")},
      {"update into another project", update(ada, foreign),
       QStringLiteral("Character update does not belong to active project")},
      {"identity of two characters",
       std::make_shared<UpdateCharacterIdentityCommand>(QStringLiteral("i"), package.projectId(),
                                                        QStringLiteral("Update Character Identity"), repository(),
                                                        face, otherFace),
       QStringLiteral("Identity update targets different characters")},
      {"rename onto a name another entity's links use", rename(id, QStringLiteral(" Zed "), QStringLiteral("Ada"), links),
       QStringLiteral("Another lore entity is already linked as \"Zed\"")},
  };
  // The refusals run one after another in the same project, and the tables are checked once after
  // the loop. The last case passes " Zed " with blanks but is refused for "Zed", so the link check
  // works on the trimmed name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf<StateError>([&] { blockingWait(bus().execute(c.command)); }), c.message);
  }
  EXPECT_EQ(shell(QStringLiteral("SELECT COUNT(*) FROM command_history_entries;")), QStringLiteral("0"));
  EXPECT_EQ(shell(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM assets ORDER BY name);")),
            QStringLiteral("Ada,Bo"));
  EXPECT_EQ(shell(QStringLiteral("SELECT COUNT(*) FROM character_identity_profiles WHERE notes <> '';")),
            QStringLiteral("0"));
  // The refusal comes before any link is moved, so nothing has to be put back.
  EXPECT_TRUE(links->retargets.isEmpty());
}

TEST_F(CharacterCommandsTest, ARenameMovesLoreLinksBothWaysButNotForBlanksAlone) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  auto links = std::make_shared<RecordingLoreLinks>();

  // Trimmed, both names are "Ada". The character keeps the blanks in its display name, the asset
  // name is stored trimmed, and since the link name stays the same the links are neither asked
  // about nor moved.
  blockingWait(bus().execute(rename(id, QStringLiteral(" Ada "), QStringLiteral("Ada"), links)));
  EXPECT_EQ(shell(QStringLiteral("SELECT name FROM assets;")), QStringLiteral("Ada"));
  EXPECT_EQ(character(id).displayName, QStringLiteral(" Ada "));
  EXPECT_TRUE(links->retargets.isEmpty());
  EXPECT_TRUE(links->asked.isEmpty());

  blockingWait(bus().execute(rename(id, QStringLiteral("Eve"), QStringLiteral(" Ada "), links)));
  blockingWait(bus().undo());
  blockingWait(bus().redo());
  const QString p = package.projectId();
  // Execute and redo each ask whether "Eve" is taken; the undo does not ask, which leaves two
  // questions for three moves.
  EXPECT_EQ(links->asked, QStringList({"Eve", "Eve"}));
  // The old name is handed over with its blanks, so matching links despite them is left to the
  // retargeting.
  EXPECT_EQ(links->retargets,
            QStringList({" Ada  → Eve in " + p, "Eve →  Ada  in " + p, " Ada  → Eve in " + p}));
  EXPECT_EQ(character(id).displayName, QStringLiteral("Eve"));
}

TEST_F(CharacterCommandsTest, ARenameRewritesTheStorysLinksAndItsUndoAndReplayedRedoPutThemBack) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  CreateStoryService stories(m_clock);
  const QString story =
      stories.createNovelWithFirstChapter(session()->database(), session()->package(), package.projectId(), "Saga");
  const QString scene = shell("SELECT id FROM story_scenes WHERE story_id = '" + story + "';");
  // Covers a plain link, a link to someone else and a link padded with blanks. The second beat
  // names Ada without brackets and must stay untouched by the rename.
  stories.addBeat(session()->database(), scene, QStringLiteral("[[Ada]] meets [[Bo]]; [[ Ada ]] waves."));
  stories.addBeat(session()->database(), scene, QStringLiteral("Ada, unlinked."));
  // Joins the scene's beats in insertion order and leaves out rows whose id ends in a draft
  // suffix. The underscore in the LIKE pattern matches any single character, not just an
  // underscore.
  const auto beats = [&] {
    return shell("SELECT group_concat(content, ' / ') FROM (SELECT content FROM scene_beats WHERE scene_id = '" +
                 scene + "' AND id NOT LIKE '%_draft' ORDER BY rowid);");
  };

  blockingWait(bus().execute(rename(id, QStringLiteral("Eve"), QStringLiteral("Ada"), loreBacklinkRetargeting())));
  EXPECT_EQ(beats(), QStringLiteral("[[Eve]] meets [[Bo]]; [[Eve]] waves. / Ada, unlinked."));
  blockingWait(bus().undo());
  // Undo writes the old name into both links, so the padded [[ Ada ]] comes back as [[Ada]].
  EXPECT_EQ(beats(), QStringLiteral("[[Ada]] meets [[Bo]]; [[Ada]] waves. / Ada, unlinked."));

  // The replayed command of a reopened session moves the links too.
  reopen();
  // This command was rebuilt from its row, not by rename(), so it has to get its link retargeting
  // from the session instead of from the test.
  blockingWait(bus().redo());
  EXPECT_EQ(character(id).displayName, QStringLiteral("Eve"));
  EXPECT_EQ(beats(), QStringLiteral("[[Eve]] meets [[Bo]]; [[Eve]] waves. / Ada, unlinked."));
}

// The lore-link question a rename asks inside its transaction, answered
// after the idle fold has run (the one due 3 s after the last commit) or a
// random moment later, so the fold lands between the rename's read and its
// write.
class FoldingLoreLinks final : public LoreLinkRetargeting {
 public:
  explicit FoldingLoreLinks(sql::Database& database) : m_fold(database.logFold()) {}
  QCoro::Task<int> retargetOccurrences(LoreLinkRetarget) override { co_return 0; }
  // Answers false each time, so no name counts as taken and the rename goes on to its write. What
  // matters is the time spent before the answer.
  QCoro::Task<bool> isLinkTarget(LoreLinkTargetQuery) override {
    if (pauseUpToMicroseconds == 0) {
      // Joined at once, so the fold has returned before the rename gets its answer. The thread
      // holds its own reference to the fold.
      std::thread([fold = m_fold] { fold->foldNow(); }).join();
    } else {
      // With a limit of 1500 the pause is 0 to 1499 microseconds. The branch above keeps a limit
      // of zero away from the modulo.
      std::this_thread::sleep_for(std::chrono::microseconds(m_random() % pauseUpToMicroseconds));
    }
    co_return false;
  }
  // Zero means fold right away; otherwise this is the exclusive upper limit of the random pause.
  unsigned pauseUpToMicroseconds = 0;

 private:
  std::shared_ptr<sql::IdleLogFold> m_fold;
  // The fixed seed gives the same series of pauses on each run, though how they meet the fold
  // still depends on scheduling.
  std::minstd_rand m_random{129};
};

TEST_F(CharacterCommandsTest, ARenameThatMeetsTheIdleFoldAfterACommitIsStored) {
  openNewProject();
  ProjectDatabase& database = session()->database();
  ASSERT_TRUE(database.usesWriteAheadLog());
  // An hour puts the timed fold well beyond the test, which leaves the one started by the link
  // question.
  database.setIdleLogFoldDelay(std::chrono::hours(1));
  const QString id = createCharacter(QStringLiteral("Ada"));
  auto links = std::make_shared<FoldingLoreLinks>(database);

  blockingWait(bus().execute(rename(id, QStringLiteral("Eve"), QStringLiteral("Ada"), links)));
  EXPECT_EQ(character(id).displayName, QStringLiteral("Eve"));
  EXPECT_EQ(shell(QStringLiteral("SELECT name FROM assets;")), QStringLiteral("Eve"));
  EXPECT_EQ(shell(QStringLiteral("SELECT command_type FROM command_history_entries;")),
            QStringLiteral("character.rename"));
}

TEST_F(CharacterCommandsTest, RenamesAtRandomMomentsAcrossIdleFoldsAreAllStored) {
  openNewProject();
  ProjectDatabase& database = session()->database();
  const QString id = createCharacter(QStringLiteral("Ada"));
  auto links = std::make_shared<FoldingLoreLinks>(database);
  links->pauseUpToMicroseconds = 1500;
  // One millisecond falls inside the pause range of up to 1.5, so a fold can come due before,
  // during or after the link question.
  database.setIdleLogFoldDelay(std::chrono::milliseconds(1));
  constexpr int kRenames = 120;
  int failed = 0;
  QString firstFailure;
  QString name = QStringLiteral("Ada");
  int renamed = 0;
  // The counter lives outside the lambda, so a second call goes on with fresh names. It advances
  // after a failure too, but `name` does not, so the next rename still starts from the name that
  // is stored.
  const auto renameTimes = [&](int times) {
    for (int i = 0; i < times; ++i, ++renamed) {
      const QString next = QStringLiteral("Name %1").arg(renamed);
      try {
        blockingWait(bus().execute(rename(id, next, name, links)));
        name = next;
      } catch (const std::exception& error) {
        // Keeps the text of the first failure only, for the message of the final check.
        if (failed++ == 0) firstFailure = QString::fromUtf8(error.what());
      }
    }
  };
  renameTimes(kRenames);
  // Beside a disk busy with another program's flushes, each fold can give
  // way to the next rename until the renames end: then the renames go on
  // after the first fold that ran whole.
  if (database.idleLogFolds() == 0) {
    EXPECT_TRUE(waitUntil([&] { return database.idleLogFolds() > 0; }, 30000));
    // Another 30 renames, "Name 120" to "Name 149".
    renameTimes(kRenames / 4);
  }
  EXPECT_EQ(failed, 0) << firstFailure.toStdString();
  // Without a single fold the renames would have met nothing, and their success would prove
  // little.
  EXPECT_GT(database.idleLogFolds(), 0);
  EXPECT_EQ(shell(QStringLiteral("SELECT name FROM assets;")), name);
}

}  // namespace
}  // namespace zelk::testing
