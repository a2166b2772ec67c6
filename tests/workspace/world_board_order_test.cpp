// The board-order file: its exact bytes, saves that keep the other boards,
// tolerant loading, and the pure order helpers.
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "features/worldbuilding/application/board_order_store.h"
#include "support/async/blocking_wait.h"
#include "support/fifo_guard.h"
#include "support/thrown.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

// Each test gets its own temporary root, removed with the fixture. The package and manifest paths
// are only strings here: nothing on disk exists until a save or a test creates it.
class WorldBoardOrderTest : public ::testing::Test {
 protected:
  QString package() const { return m_root.path() + QStringLiteral("/pkg"); }
  QString manifest() const { return package() + QStringLiteral("/manifest"); }
  QString file() const { return manifest() + QStringLiteral("/board_order.json"); }
  // Builds a new store on each call, so an order seen by a later load or save cannot have been
  // kept in an earlier store object.
  BoardOrderStore store() const { return BoardOrderStore(package(), manifest()); }
  // Flattens the map in the order of entries(), so one string comparison checks the keys, the ids
  // and both orders, as in "Faction=a,b;Locations=x". An empty map gives an empty string, which
  // compares equal to the QString() the load cases expect.
  static QString describe(const BoardOrderMap& map) {
    QStringList parts;
    for (const auto& [key, ids] : map.entries()) parts << key + QLatin1Char('=') + ids.join(QLatin1Char(','));
    return parts.join(QLatin1Char(';'));
  }

  QTemporaryDir m_root;
};

TEST_F(WorldBoardOrderTest, WritesCompactMembersInFirstWrittenOrderWithoutBackup) {
  blockingWait(store().save(BoardOrderStore::kFactionBoard, {QStringLiteral("f2"), QStringLiteral("f1")}));
  blockingWait(store().save(BoardOrderStore::kLocationBoard, {QStringLiteral("env-1")}));
  EXPECT_EQ(readTextFile(file()), QByteArray(R"({"Faction":["f2","f1"],"Locations":["env-1"]})"));

  // A key saved again keeps its place; a new one goes last.
  blockingWait(store().save(BoardOrderStore::kFactionBoard, {QStringLiteral("f1"), QStringLiteral("f2")}));
  // This id holds a non-ASCII letter and a double quote: the letter must reach the file as its two
  // raw UTF-8 bytes, and the quote as a backslash and a quote.
  blockingWait(store().save(BoardOrderStore::kLoreBoard, {QString::fromUtf8("l\xC3\xBC\"x")}));
  EXPECT_EQ(readTextFile(file()),
            QByteArray(R"({"Faction":["f1","f2"],"Locations":["env-1"],"Lore Notes":["l)") + "\xC3\xBC" +
                QByteArray(R"(\"x"]})"));
  // The complete file list also catches a backup or temporary file left beside the order file
  // after four saves.
  EXPECT_EQ(QDir(manifest()).entryList(QDir::Files), QStringList{QStringLiteral("board_order.json")});
}

TEST_F(WorldBoardOrderTest, TwoQuickSavesOfDifferentBoardsKeepBoth) {
  // Started together, neither awaited before the other begins, through two
  // spellings of one folder: the second must read what the first wrote.
  QCoro::Task<void> factions = store().save(BoardOrderStore::kFactionBoard, {QStringLiteral("a"), QStringLiteral("b")});
  // The path goes down into the manifest folder, up and down again, so it names the same folder
  // with a different string. Saves queued by the bare string would run side by side and could lose
  // a board.
  QCoro::Task<void> locations = BoardOrderStore(package(), manifest() + QStringLiteral("/../manifest"))
                                    .save(BoardOrderStore::kLocationBoard, {QStringLiteral("x")});
  // Awaited in the reverse of the start order, so the later save has to finish without its caller
  // first waiting for the earlier one.
  blockingWait(std::move(locations));
  blockingWait(std::move(factions));
  EXPECT_EQ(describe(store().load()), QStringLiteral("Faction=a,b;Locations=x"));
  // The count is static, shared by all stores, and must fall back to zero once the last save for a
  // folder is done.
  EXPECT_EQ(BoardOrderStore::pendingFolderCount(), 0);
}

TEST_F(WorldBoardOrderTest, LoadToleratesWhatItCannotUse) {
  // A content of nullopt means that no file is written at all, and an empty loaded string means an
  // empty map. In "mixed members" the 3 is dropped from inside the Faction array, while Timeline
  // and Locations go entirely because their values are not arrays.
  const struct {
    const char* name;
    std::optional<QByteArray> content;
    QString loaded;
  } cases[] = {
      {"missing file", std::nullopt, QString()},
      {"array", QByteArray("[\"Faction\"]"), QString()},
      {"bare number", QByteArray("7"), QString()},
      {"truncated object", QByteArray(R"({"Faction":["a")"), QString()},
      {"not UTF-8 JSON", QByteArray("\xff\xfe{"), QString()},
      {"mixed members", QByteArray(R"({"Faction":["a",3,"b"],"Timeline":5,"Locations":"l"})"),
       QStringLiteral("Faction=a,b")},
      {"unknown key kept", QByteArray(R"({"Custom":["q"]})"), QStringLiteral("Custom=q")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the file of the preceding case would still be there for a case that writes
    // none.
    QFile::remove(file());
    if (c.content) writeTextFile(file(), *c.content);
    EXPECT_EQ(describe(store().load()), c.loaded);
  }
  // The next save writes what was usable plus the saved board.
  writeTextFile(file(), R"({"Faction":["a",3,"b"],"Timeline":5,"Locations":"l"})");
  // The save reads, filters and rewrites the file, so the 3, Timeline and Locations vanish from
  // disk too, and Lore Notes lands after the surviving Faction.
  blockingWait(store().save(BoardOrderStore::kLoreBoard, {QStringLiteral("n")}));
  EXPECT_EQ(readTextFile(file()), QByteArray(R"({"Faction":["a","b"],"Lore Notes":["n"]})"));
}

// A file far beyond what the store writes is damaged: read whole it would
// cost memory in proportion. It and anything that is not a regular file are
// set aside unread, and the next save starts afresh.
TEST_F(WorldBoardOrderTest, FilesNoStateFileCouldBeAreSetAsideUnread) {
  // The text is valid JSON with a usable Faction list, so an empty load can come only from the
  // size check. The padding alone equals the limit, and the 26 bytes around it push the file over.
  QByteArray oversized = R"({"Faction":["a"],"pad":")";
  oversized += QByteArray(fs::kStateFileMaxBytes, 'x') + "\"}";
  for (const char* name : {"oversized", "FIFO"}) {
    SCOPED_TRACE(name);
    // Clears what the preceding round set aside, so that the count of one below belongs to this
    // round.
    QDir(manifest()).removeRecursively();
    if (QByteArray(name) == "FIFO") {
      ASSERT_TRUE(testing::makeFifo(file()));
    } else {
      writeTextFile(file(), oversized);
    }
    // A value no load returns, so a load that never finished cannot pass for an empty one. Opening
    // a FIFO for reading normally blocks until a writer appears.
    QString loaded = QStringLiteral("blocked");
    EXPECT_TRUE(testing::finishesWithoutBlocking([&] { loaded = describe(store().load()); }, {file()}));
    EXPECT_EQ(loaded, QString());
    // QDir::Files alone lists regular files; QDir::System is needed to see a FIFO under its new
    // name.
    const QStringList aside =
        QDir(manifest()).entryList({QStringLiteral("board_order.json.unreadable-*")}, QDir::System | QDir::Files);
    EXPECT_EQ(aside.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(file()));
    // Faction must not reappear here, as the file it stood in was never read.
    blockingWait(store().save(BoardOrderStore::kLoreBoard, {QStringLiteral("n")}));
    EXPECT_EQ(readTextFile(file()), QByteArray(R"({"Lore Notes":["n"]})"));
  }
}

TEST_F(WorldBoardOrderTest, SaveRecreatesDeletedManifestFolderAndReportsWriteFailure) {
  blockingWait(store().save(BoardOrderStore::kFactionBoard, {QStringLiteral("a")}));
  ASSERT_TRUE(QDir(manifest()).removeRecursively());
  blockingWait(store().save(BoardOrderStore::kFactionBoard, {QStringLiteral("b")}));
  EXPECT_EQ(readTextFile(file()), QByteArray(R"({"Faction":["b"]})"));

  // A file where the folder should be: the caller sees its own write fail,
  // and the chain still lets the next save through.
  const QString blocked = m_root.path() + QStringLiteral("/blocked");
  writeTextFile(blocked, "not a folder");
  // The manifest path is a regular file, so no board_order.json can be created beneath it.
  BoardOrderStore broken(m_root.path(), blocked);
  EXPECT_ANY_THROW(blockingWait(broken.save(BoardOrderStore::kFactionBoard, {QStringLiteral("a")})));
  // A failed save has to leave the pending count at zero just as a finished one does.
  EXPECT_EQ(BoardOrderStore::pendingFolderCount(), 0);
  // Once the obstacle is gone the same store object can save to the same path, creating the folder
  // itself.
  QFile::remove(blocked);
  blockingWait(broken.save(BoardOrderStore::kFactionBoard, {QStringLiteral("a")}));
  EXPECT_EQ(readTextFile(blocked + QStringLiteral("/board_order.json")), QByteArray(R"({"Faction":["a"]})"));
}

// A package copied or synced from elsewhere may hold a link where its
// manifest folder should be: neither a save nor setting a damaged file aside
// may change the folder the link leads to.
TEST_F(WorldBoardOrderTest, AManifestFolderThatIsALinkLeavesTheLinksTargetUntouched) {
  const QString outside = m_root.path() + QStringLiteral("/Documents");
  QByteArray oversized = "{\"pad\":\"";
  // Too large on purpose: a load that followed the link would rename the user's file when setting
  // it aside.
  oversized += QByteArray(fs::kStateFileMaxBytes, 'x') + "\"}";
  const struct {
    const char* name;
    QByteArray userFile;  // the user's own board_order.json out there
    bool saves;
  } cases[] = {
      {"save", QByteArray("the user's notes"), true},
      {"load of a file no state file could be", oversized, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are rebuilt for each case. Removing the package also removes the old link,
    // which QFile::link would not replace, and mkpath stops at the package so that the link can
    // take the manifest's place.
    QDir(outside).removeRecursively();
    QDir(package()).removeRecursively();
    const std::map<QString, QByteArray> kept{{QStringLiteral("board_order.json"), c.userFile},
                                             {QStringLiteral("thesis.docx"), QByteArray("the user's thesis")}};
    for (const auto& [name, bytes] : kept) writeTextFile(outside + QLatin1Char('/') + name, bytes);
    ASSERT_TRUE(QDir().mkpath(package()));
    ASSERT_TRUE(QFile::link(outside, manifest()));

    // The save has to fail with the refusal, while the load gives an empty map without an
    // exception.
    if (c.saves) {
      const auto error = testing::thrownBy<FileSystemException>(
          [&] { blockingWait(store().save(BoardOrderStore::kFactionBoard, {QStringLiteral("a")})); });
      ASSERT_TRUE(error);
      EXPECT_EQ(error->operation(), QStringLiteral("Refused to follow a symbolic link inside the project"));
      EXPECT_EQ(BoardOrderStore::pendingFolderCount(), 0);
    } else {
      EXPECT_EQ(describe(store().load()), QString());
    }
    // Hidden and system entries are listed as well, so a stray temporary or renamed file would
    // show up beside the two expected names.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("board_order.json"), QStringLiteral("thesis.docx")}));
    for (const auto& [name, bytes] : kept) EXPECT_EQ(readTextFile(outside + QLatin1Char('/') + name), bytes);
  }
}

// Here each item is its own id. An absent order is passed as a null pointer, and a present one as
// a pointer to this function's own copy, which lives until the return.
QStringList applied(const QStringList& items, std::optional<QStringList> order) {
  const std::vector<QString> list(items.begin(), items.end());
  const std::vector<QString> result =
      BoardOrderStore::apply(list, order ? &*order : nullptr, [](const QString& id) { return id; });
  return QStringList(result.begin(), result.end());
}

QStringList moved(const QStringList& items, int from, int to) {
  const std::vector<QString> result = BoardOrderStore::move(std::vector<QString>(items.begin(), items.end()), from, to);
  return QStringList(result.begin(), result.end());
}

TEST(WorldBoardOrderHelpers, ApplyAndMove) {
  const QStringList abcd{"a", "b", "c", "d"};
  EXPECT_EQ(applied(abcd, std::nullopt), abcd);
  EXPECT_EQ(applied(abcd, QStringList{}), abcd);
  EXPECT_EQ(applied(abcd, QStringList{"c", "a"}), (QStringList{"c", "a", "b", "d"}));
  // The second "a" overrides the first, so c ranks before a; b and d are not in the order and
  // follow as they stood in the list.
  EXPECT_EQ(applied(abcd, QStringList{"a", "c", "a"}), (QStringList{"c", "a", "b", "d"})) << "last place counts";
  // An id without an item is skipped, leaving d in front of the unlisted a, b and c.
  EXPECT_EQ(applied(abcd, QStringList{"gone", "d"}), (QStringList{"d", "a", "b", "c"}));

  const QStringList abc{"a", "b", "c"};
  // The target is the index the item has afterwards: moving 0 to 2 in a, b, c gives b, c, a.
  // Targets outside the list are clamped, so 9 acts as 2 and -3 as 0.
  const struct {
    int from;
    int to;
    QStringList result;
  } moves[] = {
      {0, 2, {"b", "c", "a"}}, {2, 0, {"c", "a", "b"}}, {1, 1, {"a", "b", "c"}},
      {0, 9, {"b", "c", "a"}}, {2, -3, {"c", "a", "b"}},
  };
  for (const auto& m : moves) EXPECT_EQ(moved(abc, m.from, m.to), m.result) << m.from << "->" << m.to;
}

}  // namespace
}  // namespace zelk
