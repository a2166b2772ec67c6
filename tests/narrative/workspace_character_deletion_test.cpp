// The review before a character is deleted and the deletion's steps: the
// links and the character's rows go in one transaction, a failed row delete
// leaving every link, then the novels leave the cache and the files go.
#include "narrative/narrative_fixture.h"

#include "features/novel_workspaces/application/authorized_workspace_projection_reader.h"
#include "features/novel_workspaces/application/create_novel_character_link_service.h"
#include "features/novel_workspaces/application/workspace_character_deletion_service.h"
#include "features/novel_workspaces/application/workspace_projection_cache.h"
#include "features/novel_workspaces/data/novel_character_link_repository.h"
#include "support/fake_clock.h"
#include "support/fold_write_hold.h"

namespace zelk::testing {
namespace {

QCoro::Task<std::vector<NovelCharacterLink>> loadLinks(NovelCharacterLinkRepository* links, QString novel) {
  co_return links->listForNovel(novel);
}

QCoro::Task<void> discard(QCoro::Task<NovelCharacterLink> made) { co_await std::move(made); }

class CharacterDeletionTest : public NarrativeDatabaseTest {
 protected:
  void link(const QString& id, const QString& novel, const QString& character, int second) {
    const DateTime t = DateTime::utcFromFields(2026, 2, 1, 0, 0, second);
    links.create(
        NovelCharacterLink(id, novel, character, character, LinkMode::reference, "Character", "visible", t, t));
  }
  QStringList linkIdsOf(const QString& novel) {
    QStringList ids;
    const WorkspaceProjection projection = blockingWait(reader.forNovel(novel));
    for (const NovelCharacterLink& each : projection.links()) ids << each.linkId();
    return ids;
  }

  NovelCharacterLinkRepository links{database, kProject};
  int loads = 0;
  WorkspaceProjectionCache cache{[this](QString novel) {
    ++loads;
    return loadLinks(&links, std::move(novel));
  }};
  AuthorizedWorkspaceProjectionReader reader{cache, WorkspaceAccess{}, WorkspacePermissionPolicy{}};
  // What the row delete found when it ran: the character's links and how
  // often the cache had loaded; then the file removals.
  QStringList deleteLog;
  int failDeletes = 0;
  int failFileRemovals = 0;
  static QCoro::Task<void> removeFiles(CharacterDeletionTest* self, QString characterId) {
    self->deleteLog << "files " + characterId;
    if (self->failFileRemovals > 0) {
      --self->failFileRemovals;
      throw StateError("folder busy");
    }
    co_return;
  }
  WorkspaceCharacterDeletionService service{
      links, cache,
      {.deleteRows =
           [this](const QString& characterId) {
             deleteLog << characterId + ":" + QString::number(links.listForCharacter(characterId).size()) + ":" +
                              QString::number(loads);
             if (failDeletes > 0) {
               --failDeletes;
               throw StateError("disk full");
             }
           },
       .removeFiles = [this](QString characterId) { return removeFiles(this, std::move(characterId)); }}};
};

TEST_F(CharacterDeletionTest, ReviewListsEachLinkedNovelOnceInOrder) {
  link("l1", "b", "c1", 1);
  link("l2", "b", "c1", 2);
  link("l3", "a", "c1", 3);
  link("l4", "z", "c2", 4);
  EXPECT_EQ(blockingWait(service.review("c1")).linkedNovelWorkspaceIds, (QStringList{"a", "b"}));
  EXPECT_TRUE(blockingWait(service.review("c3")).linkedNovelWorkspaceIds.isEmpty());
}

TEST_F(CharacterDeletionTest, AFailedRowDeleteKeepsEveryLinkAndARepeatDeletesWhole) {
  link("l1", "b", "c1", 1);
  link("l2", "b", "c2", 2);
  link("l3", "a", "c1", 3);
  EXPECT_EQ(linkIdsOf("b"), (QStringList{"l1", "l2"}));
  EXPECT_EQ(linkIdsOf("a"), QStringList{"l3"});
  EXPECT_EQ(loads, 2);

  failDeletes = 1;
  EXPECT_EQ(failureOf<StateError>([&] {
              blockingWait(service.deleteCharacterWorkspace("c1", CharacterDeletionDecision::unlink));
            }),
            "disk full");
  // The rows went after the unlinks, in their transaction, and nothing of
  // it stayed: both links, and the novels' projections, are as they were.
  EXPECT_EQ(deleteLog, QStringList{"c1:0:2"});
  EXPECT_EQ(links.listForCharacter("c1").size(), 2u);
  EXPECT_EQ(linkIdsOf("b"), (QStringList{"l1", "l2"}));
  EXPECT_EQ(loads, 2);

  blockingWait(service.deleteCharacterWorkspace("c1", CharacterDeletionDecision::unlink));
  EXPECT_EQ(deleteLog, (QStringList{"c1:0:2", "c1:0:2", "files c1"}));
  // Both novels load again, without the character.
  EXPECT_EQ(linkIdsOf("b"), QStringList{"l2"});
  EXPECT_TRUE(linkIdsOf("a").isEmpty());
  EXPECT_EQ(loads, 4);
}

// The files go only once the rows are gone for good; when they cannot, the
// character stays deleted and unlinked.
TEST_F(CharacterDeletionTest, AFailedFileRemovalLeavesTheCharacterDeleted) {
  link("l1", "b", "c1", 1);
  EXPECT_EQ(linkIdsOf("b"), QStringList{"l1"});
  failFileRemovals = 1;
  EXPECT_EQ(failureOf<StateError>([&] {
              blockingWait(service.deleteCharacterWorkspace("c1", CharacterDeletionDecision::unlink));
            }),
            "folder busy");
  EXPECT_EQ(deleteLog, (QStringList{"c1:0:1", "files c1"}));
  EXPECT_TRUE(links.listForCharacter("c1").empty());
  EXPECT_TRUE(linkIdsOf("b").isEmpty());
}

TEST_F(CharacterDeletionTest, ACharacterWithoutLinksGoesStraightToTheDelete) {
  link("l1", "b", "c2", 1);
  EXPECT_EQ(linkIdsOf("b"), QStringList{"l1"});
  blockingWait(service.deleteCharacterWorkspace("c1", CharacterDeletionDecision::unlink));
  EXPECT_EQ(deleteLog, (QStringList{"c1:0:1", "files c1"}));
  EXPECT_EQ(linkIdsOf("b"), QStringList{"l1"});
  EXPECT_EQ(loads, 1);
}

// A link made on the user's pick, and a deletion, begun while the fold's
// write that begins the log's next round holds the owner's gate: each waits
// as a coroutine, and its rows change once that write has ended.
TEST_F(CharacterDeletionTest, ALinkOrADeletionBesideAHeldFoldWriteWaitsWithoutHoldingTheThread) {
  FakeClock clock;
  CreateNovelCharacterLinkService linking(links, cache, clock);
  const struct {
    const char* name;
    std::function<QCoro::Task<void>()> edit;
    int linksBefore;
    int linksAfter;
  } cases[] = {
      {"a link made",
       [&linking]() -> QCoro::Task<void> { return discard(linking.create("c1", "b")); }, 1, 2},
      {"a character deleted",
       [this]() { return service.deleteCharacterWorkspace("c1", CharacterDeletionDecision::unlink); }, 2, 0},
  };
  link("l1", "b", "c1", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(links.listForCharacter("c1").size(), static_cast<std::size_t>(c.linksBefore));
    FoldWriteHold hold(database);
    QCoro::Task<void> edit = c.edit();
    EXPECT_TRUE(hold.holding()) << "the edit held the window's thread until the fold's write ended";
    EXPECT_EQ(links.listForCharacter("c1").size(), static_cast<std::size_t>(c.linksBefore));
    hold.release();
    EXPECT_NO_THROW(blockingWait(std::move(edit)));
    EXPECT_EQ(links.listForCharacter("c1").size(), static_cast<std::size_t>(c.linksAfter));
  }
}

}  // namespace
}  // namespace zelk::testing
