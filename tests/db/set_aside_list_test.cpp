// The list of logs set aside beside a database, read back from disk: an
// entry of a shape it does not know is passed over, a list that cannot be
// read is never taken for an empty one, and a long list reads whole.
#include "core/errors.h"
#include "database/sql/database_log.h"
#include "support/killed_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zelk {
namespace {

using testing::bytesOrNothing;

void writeListBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
}

struct ListCase {
  const char* name;
  QByteArray list;
  // The files listed, in order, with what is read of them; "throws" when
  // the list must not be read at all.
  std::vector<std::pair<const char*, std::pair<std::int64_t, const char*>>> listed;
  bool throws;
};

const ListCase kSetAsideListCases[] = {
    {"entries of every wrong shape beside whole ones",
     R"([3, null, "a", [], {}, {"setAsideAt": 1}, {"file": 5}, {"file": ""}, {"file": "../a"}, {"file": ".hidden"},
         {"file": "gone"}, {"file": "a", "setAsideAt": "soon", "by": 7}, {"file": "b", "setAsideAt": 12, "by": "move"}])",
     {{"a", {-1, ""}}, {"b", {12, "move"}}},
     false},
    {"not a list", R"({"file": "a"})", {}, true},
    {"no JSON", "[{\"file\": \"a\"", {}, true},
};

TEST(SetAsideListTest, EntriesAreReadWithTheirTypesCheckedAndAnUnreadableListIsNoEmptyOne) {
  for (const ListCase& item : kSetAsideListCases) {
    SCOPED_TRACE(item.name);
    QTemporaryDir root;
    const QString database = root.filePath(QStringLiteral("project.db"));
    writeListBytes(root.filePath(QStringLiteral("a")), "log");
    writeListBytes(root.filePath(QStringLiteral("b")), "log");
    writeListBytes(database + QStringLiteral(".set-aside-logs"), item.list);
    if (item.throws) {
      EXPECT_THROW(sql::setAsideLogs(database), ZelkException);
      EXPECT_THROW(sql::dismissSetAsideLogs(database, {root.filePath(QStringLiteral("a"))}), ZelkException);
      EXPECT_EQ(bytesOrNothing(database + QStringLiteral(".set-aside-logs")), item.list) << "left as it was";
      // A log still goes aside, and the list that could not be read is
      // kept beside the new one.
      writeListBytes(database + QStringLiteral("-wal"), "log");
      sql::setLogAsideListed(database, database + QStringLiteral("-wal"), database + QStringLiteral("-wal.unfitting-9"),
                             QStringLiteral("open"));
      const std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(database);
      ASSERT_EQ(listed.size(), 1U);
      EXPECT_EQ(QFileInfo(listed[0].path).fileName(), QStringLiteral("project.db-wal.unfitting-9"));
      const QStringList kept = QDir(root.path()).entryList({QStringLiteral("project.db.set-aside-logs.unreadable-*")});
      ASSERT_EQ(kept.size(), 1);
      EXPECT_EQ(bytesOrNothing(root.filePath(kept[0])), item.list);
      EXPECT_TRUE(sql::isLogBookkeepingFile(kept[0]));
      continue;
    }
    const std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(database);
    ASSERT_EQ(listed.size(), item.listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i].path, root.filePath(QString::fromUtf8(item.listed[i].first)));
      EXPECT_EQ(listed[i].setAsideAt, item.listed[i].second.first);
      EXPECT_EQ(listed[i].by, QString::fromUtf8(item.listed[i].second.second));
    }
  }
}

// A list, or a listed log, that is a link is never read through it: what
// it leads to is another file, which the notice would show.
TEST(SetAsideListTest, AListOrALogThatIsALinkIsNotFollowed) {
  QTemporaryDir root;
  QTemporaryDir elsewhere;
  const QString database = root.filePath(QStringLiteral("project.db"));
  const QString list = database + QStringLiteral(".set-aside-logs");
  writeListBytes(root.filePath(QStringLiteral("a")), "log");
  writeListBytes(elsewhere.filePath(QStringLiteral("list")), R"([{"file": "a"}])");
  ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("list")), list));
  try {
    sql::setAsideLogs(database);
    ADD_FAILURE() << "the list was read through its link";
  } catch (const FileSystemException& error) {
    EXPECT_EQ(error.kind(), FileSystemErrorKind::AccessDenied);
  }
  EXPECT_THROW(sql::dismissSetAsideLogs(database, {root.filePath(QStringLiteral("a"))}), FileSystemException);
  EXPECT_EQ(bytesOrNothing(elsewhere.filePath(QStringLiteral("list"))), R"([{"file": "a"}])");

  ASSERT_TRUE(QFile::remove(list));
  writeListBytes(list, R"([{"file": "a"}, {"file": "b"}])");
  writeListBytes(elsewhere.filePath(QStringLiteral("secret")), "the user's letter");
  ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("secret")), root.filePath(QStringLiteral("b"))));
  const std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(database);
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].path, root.filePath(QStringLiteral("a")));
}

TEST(SetAsideListTest, ALongListReadsWholeAndDismissingPartOfItKeepsTheRest) {
  QTemporaryDir root;
  const QString database = root.filePath(QStringLiteral("project.db"));
  // Twelve thousand entries: past a megabyte as the list is written.
  QByteArray list = "[\n";
  constexpr int kEntries = 12000;
  for (int i = 0; i < kEntries; ++i) {
    list += "  {\n    \"file\": \"project.db-wal.unfitting-" + QByteArray::number(1700000000000000LL + i) +
            "\",\n    \"setAsideAt\": " + QByteArray::number(1700000000000000LL + i) + ",\n    \"by\": \"open\"\n  }" +
            (i + 1 < kEntries ? ",\n" : "\n");
  }
  list += "]\n";
  ASSERT_GT(list.size(), 1 << 20);
  writeListBytes(database + QStringLiteral(".set-aside-logs"), list);
  const QString first = database + QStringLiteral("-wal.unfitting-1700000000000000");
  const QString last = database + QStringLiteral("-wal.unfitting-") + QString::number(1700000000000000LL + kEntries - 1);
  writeListBytes(first, "log");
  writeListBytes(last, "log");

  std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(database);
  ASSERT_EQ(listed.size(), 2U);
  EXPECT_EQ(listed[0].path, first);
  EXPECT_EQ(listed[1].path, last);

  sql::dismissSetAsideLogs(database, {first, root.filePath(QStringLiteral("never-listed"))});
  listed = sql::setAsideLogs(database);
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].path, last);
  EXPECT_TRUE(QFileInfo::exists(first)) << "dismissed, never deleted";
}

}  // namespace
}  // namespace zelk
