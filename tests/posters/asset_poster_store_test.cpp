// Poster documents on disk: the exact file text, tolerant reads, the update
// rules, safe names and failed writes.
#include "features/poster/application/asset_poster_store.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "support/async/blocking_wait.h"
#include "support/fifo_guard.h"
#include "support/sync_probe.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <unistd.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

class AssetPosterStoreTest : public ::testing::Test {
 protected:
  QString assets() const { return m_root.path() + QStringLiteral("/pkg/assets"); }
  QString folder(const QString& safe) const { return assets() + QStringLiteral("/asset_posters/") + safe; }
  AssetPosterStore& store() { return m_store; }
  QString source(const QString& name) {
    const QString path = m_root.path() + QLatin1Char('/') + name;
    writeTextFile(path, "image");
    return path;
  }
  QStringList filesIn(const QString& safe) const { return QDir(folder(safe)).entryList(QDir::Files, QDir::Name); }
  // An import whose document write failed after its copy, as a crash there
  // would leave it: the copy, which no document names.
  QString unfinishedImport(const QString& id, const QString& slot) {
    const QString temporary = folder(id) + QStringLiteral("/poster.json.tmp");
    EXPECT_TRUE(QDir().mkpath(temporary));
    EXPECT_THROW(blockingWait(store().importImage(id, slot, source("cut.png"))), FileSystemException);
    EXPECT_TRUE(QDir(temporary).removeRecursively());
    const QString copy = folder(id) + QLatin1Char('/') + slot + QLatin1Char('_') + QString::number(m_micros) +
                         QStringLiteral(".png");
    EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();
    m_micros += 10;
    return copy;
  }
  // The sweep the project's open runs beside the session.
  void sweepAtOpen() { blockingWait(AssetPosterStore::settleUnfinishedUpdates(assets(), async::StopFlag())); }

  QTemporaryDir m_root;
  std::int64_t m_micros = 1700000000000000;
  AssetPosterStore m_store{assets(), [this] { return m_micros; }};
};

TEST_F(AssetPosterStoreTest, WritesTheDocumentLayoutInInsertionOrder) {
  blockingWait(store().setField(QStringLiteral("a1"), QStringLiteral("subtitle"), QStringLiteral("Moon")));
  blockingWait(store().setField(QStringLiteral("a1"), QStringLiteral("fact.type"), QStringLiteral("Ship")));
  const QString copy = blockingWait(store().importImage(QStringLiteral("a1"), QStringLiteral("front"), source("f.png")));
  EXPECT_EQ(readTextFile(folder("a1") + "/poster.json"),
            QByteArray("{\n  \"version\": 1,\n  \"fields\": {\n    \"subtitle\": \"Moon\",\n    \"fact.type\": \"Ship\"\n"
                       "  },\n  \"images\": {\n    \"front\": \"front_1700000000000000.png\"\n  }\n}"));
  EXPECT_EQ(copy, folder("a1") + "/front_1700000000000000.png");

  // Removed and set again, a key goes last; an empty object is "{}".
  blockingWait(store().setField(QStringLiteral("a1"), QStringLiteral("subtitle"), QStringLiteral(" ")));
  blockingWait(store().setField(QStringLiteral("a1"), QStringLiteral("subtitle"), QStringLiteral("Sun")));
  blockingWait(store().clearImage(QStringLiteral("a1"), QStringLiteral("front")));
  EXPECT_EQ(readTextFile(folder("a1") + "/poster.json"),
            QByteArray("{\n  \"version\": 1,\n  \"fields\": {\n    \"fact.type\": \"Ship\",\n    \"subtitle\": \"Sun\"\n"
                       "  },\n  \"images\": {}\n}"));
  EXPECT_EQ(filesIn("a1"), QStringList{QStringLiteral("poster.json")});
  const PosterDocument read = blockingWait(store().read(QStringLiteral("a1")));
  ASSERT_EQ(read.fields.entries().size(), 2U);
  EXPECT_EQ(read.fields.entries()[0].first, QStringLiteral("fact.type"));
  EXPECT_EQ(read.field(QStringLiteral("subtitle")), QStringLiteral("Sun"));
}

TEST_F(AssetPosterStoreTest, EscapesFieldTextsExactly) {
  const struct {
    QString text;
    QByteArray json;
  } rows[] = {
      {QStringLiteral("say \"hi\""), R"("say \"hi\"")"},
      {QStringLiteral("a\\b"), R"("a\\b")"},
      {QStringLiteral("\b\t\n\f\r."), R"("\b\t\n\f\r.")"},
      {QString(QChar(0x0001)) + QStringLiteral("x"), R"("\u0001x")"},
      {QStringLiteral("caf\u00e9"), QByteArray("\"caf\xC3\xA9\"")},
      {QString::fromUcs4(U"\U0001F600"), QByteArray("\"\xF0\x9F\x98\x80\"")},
      {QStringLiteral("  kept  "), R"("  kept  ")"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json.toStdString());
    blockingWait(store().setField(QStringLiteral("e"), QStringLiteral("k"), row.text));
    EXPECT_EQ(readTextFile(folder("e") + "/poster.json"),
              "{\n  \"version\": 1,\n  \"fields\": {\n    \"k\": " + row.json + "\n  },\n  \"images\": {}\n}");
    EXPECT_EQ(blockingWait(store().read(QStringLiteral("e"))).field(QStringLiteral("k")), row.text);
  }
}

TEST_F(AssetPosterStoreTest, ReadsWhatItCanAndSetsDamagedFilesAside) {
  const struct {
    const char* name;
    std::optional<QByteArray> content;
    int fields;
    QByteArray afterWrite;  // "" when the damaged file need not be set aside
    bool setAside;
  } rows[] = {
      {"missing", std::nullopt, 0, {}, false},
      {"array", QByteArray("[1,2]"), 0, {}, true},
      {"not json", QByteArray("{oops"), 0, {}, true},
      {"number entry", QByteArray(R"({"fields":{"n":3,"t":"x"}})"), 1,
       QByteArray("{\n  \"version\": 1,\n  \"fields\": {\n    \"n\": 3,\n    \"t\": \"x\",\n    \"z\": \"1\"\n  },\n"
                  "  \"images\": {}\n}"),
       false},
      {"fields an array", QByteArray(R"({"fields":["t","x"]})"), 0, {}, true},
      {"images a text", QByteArray(R"({"fields":{"t":"x"},"images":"hero_1.png"})"), 0, {}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QString id = QString::fromLatin1(row.name);
    const QString dir = folder(AssetPosterStore::safeName(id));
    if (row.content) writeTextFile(dir + "/poster.json", *row.content);
    const PosterDocument read = blockingWait(store().read(id));
    EXPECT_EQ(int(read.fields.entries().size()), row.fields);
    EXPECT_TRUE(read.images.isEmpty());
    blockingWait(store().setField(id, QStringLiteral("z"), QStringLiteral("1")));
    if (!row.afterWrite.isEmpty()) {
      EXPECT_EQ(readTextFile(dir + "/poster.json"), row.afterWrite);
    }
    const QStringList aside = QDir(dir).entryList({QStringLiteral("poster.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), row.setAside ? 1 : 0);
    if (row.setAside) {
      EXPECT_EQ(readTextFile(dir + '/' + aside.first()), *row.content);
    }
    EXPECT_EQ(blockingWait(store().read(id)).fields.entries().back().second, QStringLiteral("1"));
  }
}

TEST_F(AssetPosterStoreTest, InvalidUtf8FailsAndLeavesTheFile) {
  const QByteArray bad("{\"fields\":{\"a\":\"\xC3\x28\"}}");
  writeTextFile(folder("u") + "/poster.json", bad);
  EXPECT_THROW(blockingWait(store().read(QStringLiteral("u"))), FileSystemException);
  EXPECT_THROW(blockingWait(store().setField(QStringLiteral("u"), QStringLiteral("k"), QStringLiteral("v"))),
               FileSystemException);
  EXPECT_EQ(readTextFile(folder("u") + "/poster.json"), bad);
}

// A picture the app did not write, or that any document of the folder
// names in any form (with a separator, a backslash that is a plain
// character here, in a member of another version, in a sync client's
// conflict copy or a document set aside), is never deleted by an edit,
// clear, import or open; the picture an update replaced still goes.
TEST_F(AssetPosterStoreTest, ImageNamesThatAreNotPlainAreAbsentAndNeverDeleted) {
  const QString outside = source("outside.png");
  const struct {
    QByteArray document;
    QStringList kept;  // inside the poster folder, or absolute
    std::vector<std::pair<QString, QByteArray>> others{};  // more documents in the folder
  } rows[] = {
      {"{\"images\":{\"s\":\"" + outside.toUtf8() + "\"}}", {outside}},
      {R"({"images":{"s":"x/keep.png"}})", {"x/keep.png"}},
      {R"({"images":{"s":"x\\keep.png"}})", {"x/keep.png"}},
      {R"({"images":{"s":"."}})", {}},
      {R"({"images":{"s":".."}})", {}},
      {R"({"images":{"s":"./hero_1.png"}})", {"hero_1.png"}},
      {R"({"images":{"s":"we\\ird.png"}})", {"we\\ird.png"}},
      {R"({"images":{"s":"./hero_1.png","t":"we\\ird.png"}})", {"hero_1.png", "we\\ird.png"}},
      {R"({"version":2,"images":{},"gallery":[{"file":"hero_1.png"}]})", {"hero_1.png"}},
      {R"({"version":1,"fields":{},"images":{}})",
       {"other_1.png"},
       {{"poster (conflicted copy).json", R"({"version":1,"fields":{},"images":{"s":"other_1.png"}})"}}},
      {R"({"version":1,"fields":{},"images":{}})",
       {"other_2.jpg"},
       {{"poster.sync-conflict-20261224-101010-ABCDEFG.json",
         "{\n  \"version\": 1,\n  \"fields\": {},\n  \"images\": {\n    \"s\": \"other_2.jpg\"\n  }\n}"}}},
      {R"({"version":1,"fields":{},"images":{}})",
       {"other_3.png"},
       {{"poster.json.unreadable-1700000000000000", R"({"images":{"s":"other_3.png",)"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.document.toStdString());
    QDir(folder("p")).removeRecursively();
    QStringList kept;
    for (const QString& name : row.kept) {
      kept << (QFileInfo(name).isAbsolute() ? name : folder("p") + QLatin1Char('/') + name);
      writeTextFile(kept.last(), "the user's picture");
    }
    // Put in by hand: nothing names it.
    kept << folder("p") + "/stray_9.png";
    writeTextFile(kept.last(), "the user's picture");
    for (const auto& [name, content] : row.others) writeTextFile(folder("p") + QLatin1Char('/') + name, content);
    writeTextFile(folder("p") + "/poster.json", row.document);
    EXPECT_FALSE(blockingWait(store().read(QStringLiteral("p"))).image(QStringLiteral("s")));
    QString replaced;
    const std::function<void()> steps[] = {
        [this] { blockingWait(store().setField(QStringLiteral("p"), QStringLiteral("title"), QStringLiteral("A"))); },
        [this] { sweepAtOpen(); },
        [this] { sweepAtOpen(); },
        [this] { blockingWait(store().clearImage(QStringLiteral("p"), QStringLiteral("s"))); },
        [&] { replaced = blockingWait(store().importImage(QStringLiteral("p"), QStringLiteral("u"), source("new.png"))); },
        [&] {
          m_micros += 10;
          blockingWait(store().importImage(QStringLiteral("p"), QStringLiteral("u"), source("newer.png")));
          EXPECT_FALSE(QFile::exists(replaced));
        },
        [this] { sweepAtOpen(); },
    };
    for (const auto& step : steps) {
      step();
      for (const QString& file : kept) {
        EXPECT_TRUE(QFile::exists(file) && readTextFile(file) == "the user's picture") << file.toStdString();
      }
      for (const auto& [name, content] : row.others) {
        EXPECT_EQ(readTextFile(folder("p") + QLatin1Char('/') + name), content);
      }
    }
  }
}

// A sync client kept both machines' documents: the picture an update
// replaces or clears stays while a conflict copy still names it, in any
// form a JSON text may write it (also in a copy cut short), and goes when
// none does.
TEST_F(AssetPosterStoreTest, AReplacedPictureAConflictCopyNamesStays) {
  const std::function<QByteArray(const QString&)> copies[] = {
      [](const QString& name) {
        return "{\n  \"version\": 1,\n  \"fields\": {},\n  \"images\": {\n    \"s\": \"" + name.toUtf8() + "\"\n  }\n}";
      },
      [](const QString& name) {
        return R"({"version":1,"images":{"s":")" + QString(name).replace(QLatin1Char('.'), QStringLiteral("\\u002e")).toUtf8() +
               R"(","t":)";
      },
  };
  for (const auto& copy : copies) {
    QDir(folder("c")).removeRecursively();
    const QString mine = blockingWait(store().importImage(QStringLiteral("c"), QStringLiteral("s"), source("a.png")));
    const QString name = QFileInfo(mine).fileName();
    SCOPED_TRACE(copy(name).toStdString());
    writeTextFile(folder("c") + "/poster (conflicted copy).json", copy(name));
    m_micros += 10;
    const QString next = blockingWait(store().importImage(QStringLiteral("c"), QStringLiteral("s"), source("b.png")));
    sweepAtOpen();
    EXPECT_TRUE(QFile::exists(mine));
    blockingWait(store().clearImage(QStringLiteral("c"), QStringLiteral("s")));
    sweepAtOpen();
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_FALSE(QFile::exists(next));

    ASSERT_TRUE(QFile::remove(folder("c") + "/poster (conflicted copy).json"));
    m_micros += 10;
    const QString last = blockingWait(store().importImage(QStringLiteral("c"), QStringLiteral("s"), source("c.png")));
    m_micros += 10;
    blockingWait(store().importImage(QStringLiteral("c"), QStringLiteral("s"), source("d.png")));
    EXPECT_FALSE(QFile::exists(last));
    m_micros += 10;
  }
}

// An import cut short after its copy leaves a picture no document names;
// the poster's next update removes it, and nothing else of the folder.
TEST_F(AssetPosterStoreTest, TheNextUpdateRemovesWhatAnUnfinishedImportCopied) {
  const QString kept = blockingWait(store().importImage(QStringLiteral("p"), QStringLiteral("s"), source("a.png")));
  m_micros += 10;
  const QString cut = unfinishedImport(QStringLiteral("p"), QStringLiteral("s"));
  writeTextFile(folder("p") + "/s_99.png", "put in by hand");
  writeTextFile(folder("p") + "/notes.txt", "n");
  blockingWait(store().setField(QStringLiteral("p"), QStringLiteral("title"), QStringLiteral("T")));
  EXPECT_TRUE(QFile::exists(kept));
  EXPECT_FALSE(QFile::exists(cut));
  EXPECT_EQ(filesIn("p"), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("poster.json"),
                                       QFileInfo(kept).fileName(), QStringLiteral("s_99.png")}));
}

// A damaged document is set aside at the next edit, which writes a new one
// naming no picture; the pictures the set-aside one may name stay through
// later edits and opens, while what another poster's import left is still
// swept.
TEST_F(AssetPosterStoreTest, PicturesOfADamagedPosterStayThroughEditsAndOpens) {
  const QString other = blockingWait(store().importImage(QStringLiteral("o"), QStringLiteral("s"), source("o.png")));
  m_micros += 10;
  unfinishedImport(QStringLiteral("o"), QStringLiteral("s"));
  writeTextFile(folder("d") + "/front_1.png", "the user's front picture");
  writeTextFile(folder("d") + "/back_2.jpg", "the user's back picture");
  writeTextFile(folder("d") + "/poster.json", "{\"images\":{\"front\":\"front_1.png\",");
  const QStringList pictures{QStringLiteral("back_2.jpg"), QStringLiteral("front_1.png")};

  blockingWait(store().setField(QStringLiteral("d"), QStringLiteral("title"), QStringLiteral("T")));
  ASSERT_EQ(QDir(folder("d")).entryList({QStringLiteral("poster.json.unreadable-*")}, QDir::Files).size(), 1);
  const std::function<void()> steps[] = {
      [this] { sweepAtOpen(); },
      [this] { blockingWait(store().setField(QStringLiteral("d"), QStringLiteral("title"), QStringLiteral("U"))); },
      [this] { blockingWait(store().clearImage(QStringLiteral("d"), QStringLiteral("front"))); },
      [this] { sweepAtOpen(); },
  };
  for (const auto& step : steps) {
    step();
    QStringList left = filesIn("d").filter(QRegularExpression(QStringLiteral("\\.(png|jpg)$")));
    EXPECT_EQ(left, pictures);
  }
  EXPECT_EQ(filesIn("o"), (QStringList{QStringLiteral("poster.json"), QFileInfo(other).fileName()}));
}

// A document from another version or edited elsewhere may hold an image
// entry that is not a text, naming its picture in a form not read here. The
// entry is written back as it was, in its place, and no picture of the
// folder is taken for unnamed through edits and opens; a picture the
// document named as a text and an edit replaced still goes.
TEST_F(AssetPosterStoreTest, AnImageEntryThatIsNotATextKeepsItsPictureThroughEditsAndOpens) {
  const char* entries[] = {"42", R"({"file": "hero_1.png"})", R"(["hero_1.png"])", "null", "true"};
  for (const char* entry : entries) {
    SCOPED_TRACE(entry);
    QDir(folder("h")).removeRecursively();
    writeTextFile(folder("h") + "/hero_1.png", "the user's hero picture");
    writeTextFile(folder("h") + "/side_2.png", "side");
    writeTextFile(folder("h") + "/poster.json", QByteArray(R"({"version":1,"fields":{"title":"A"},"images":{"hero":)") +
                                                    entry + R"(,"side":"side_2.png","odd":"../x.png"}})");
    const QByteArray kept = QByteArray(parseJson(QByteArray("[") + entry + "]")[0].dump(2, ' ').c_str())
                                .replace("\n", "\n    ");
    const auto document = [&kept](const char* title, const QString& side) {
      return QByteArray("{\n  \"version\": 1,\n  \"fields\": {\n    \"title\": \"") + title +
             "\"\n  },\n  \"images\": {\n    \"hero\": " + kept + ",\n    \"side\": \"" + side.toUtf8() +
             "\",\n    \"odd\": \"../x.png\"\n  }\n}";
    };
    blockingWait(store().setField(QStringLiteral("h"), QStringLiteral("title"), QStringLiteral("B")));
    EXPECT_EQ(readTextFile(folder("h") + "/poster.json"), document("B", QStringLiteral("side_2.png")));
    sweepAtOpen();
    sweepAtOpen();
    EXPECT_EQ(filesIn("h"), (QStringList{"hero_1.png", "poster.json", "side_2.png"}));
    EXPECT_EQ(readTextFile(folder("h") + "/hero_1.png"), "the user's hero picture");

    const QString side =
        blockingWait(store().importImage(QStringLiteral("h"), QStringLiteral("side"), source("new.png")));
    EXPECT_EQ(readTextFile(folder("h") + "/poster.json"), document("B", QFileInfo(side).fileName()));
    EXPECT_EQ(filesIn("h"), (QStringList{"hero_1.png", "poster.json", QFileInfo(side).fileName()}));
    const PosterDocument read = blockingWait(store().read(QStringLiteral("h")));
    EXPECT_EQ(read.images.entries(), (std::vector<std::pair<QString, QString>>{{"side", side}}));
  }
}

// A folder that holds a set-aside document keeps the pictures that one may
// name, but an edit still removes the picture its current document named
// and replaced or cleared.
TEST_F(AssetPosterStoreTest, AFolderWithASetAsideDocumentStillLosesWhatItsDocumentReplaced) {
  writeTextFile(folder("d") + "/front_1.png", "named by the damaged document");
  writeTextFile(folder("d") + "/poster.json", "{\"images\":{\"front\":\"front_1.png\",");
  const QString first = blockingWait(store().importImage(QStringLiteral("d"), QStringLiteral("back"), source("a.png")));
  ASSERT_EQ(QDir(folder("d")).entryList({QStringLiteral("poster.json.unreadable-*")}, QDir::Files).size(), 1);
  m_micros += 10;
  const QString second =
      blockingWait(store().importImage(QStringLiteral("d"), QStringLiteral("back"), source("b.png")));
  EXPECT_FALSE(QFile::exists(first));
  m_micros += 10;
  const QString side = blockingWait(store().importImage(QStringLiteral("d"), QStringLiteral("side"), source("c.png")));
  blockingWait(store().clearImage(QStringLiteral("d"), QStringLiteral("side")));
  sweepAtOpen();
  EXPECT_FALSE(QFile::exists(side));
  QStringList left = filesIn("d").filter(QRegularExpression(QStringLiteral("\\.png$")));
  EXPECT_EQ(left, (QStringList{QFileInfo(second).fileName(), "front_1.png"}));
}

// Typing on a poster saves its document from the window's thread: the
// replacement's flushes, of the document and its folder, wait on a worker.
TEST_F(AssetPosterStoreTest, AnEditWaitsOnTheDiskOffTheCallersThread) {
  const testing::SyncProbe::SlowDisk slowDisk(std::chrono::milliseconds(100));
  blockingWait(store().setField(QStringLiteral("p"), QStringLiteral("title"), QStringLiteral("A")));
  blockingWait(store().setField(QStringLiteral("p"), QStringLiteral("title"), QStringLiteral("B")));
  EXPECT_EQ(blockingWait(store().read(QStringLiteral("p"))).field(QStringLiteral("title")), QStringLiteral("B"));
  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList()) << "flushed on the caller's thread";
}

// What a crash or another program leaves at a document's temporary name and
// is no file fails every edit of that poster, saying the next open clears
// it; after that open the poster is edited as any other.
TEST_F(AssetPosterStoreTest, APosterWithAPipeAtItsTemporaryNameIsEditableAfterTheNextOpen) {
  QTemporaryDir outside;
  writeTextFile(outside.path() + "/keep.txt", "the user's");
  const struct {
    const char* name;
    std::function<void(const QString& temporary)> make;
  } rows[] = {
      {"a pipe", [](const QString& temporary) { ASSERT_TRUE(testing::makeFifo(temporary)); }},
      {"a link", [&](const QString& temporary) { ASSERT_TRUE(QFile::link(outside.path() + "/keep.txt", temporary)); }},
      {"a folder",
       [](const QString& temporary) { writeTextFile(temporary + "/inside.txt", "kept for the user"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QString id = AssetPosterStore::safeName(QString::fromLatin1(row.name));
    blockingWait(store().setField(id, QStringLiteral("title"), QStringLiteral("A")));
    const QString temporary = folder(id) + QStringLiteral("/poster.json.tmp");
    row.make(temporary);
    // The edit writes on a worker; a blocking open would hold it there.
    QString message;
    EXPECT_TRUE(testing::finishesWithoutBlockingHere(
        [&] {
          try {
            blockingWait(store().setField(id, QStringLiteral("title"), QStringLiteral("B")));
          } catch (const FileSystemException& error) {
            message = error.message();
          }
        },
        {temporary}));
    EXPECT_TRUE(message.contains(QStringLiteral("the project's next open clears it away"))) << message.toStdString();
    sweepAtOpen();
    blockingWait(store().setField(id, QStringLiteral("title"), QStringLiteral("C")));
    EXPECT_EQ(blockingWait(store().read(id)).field(QStringLiteral("title")), QStringLiteral("C"));
    EXPECT_FALSE(QFileInfo(temporary).exists() || QFileInfo(temporary).isSymLink());
  }
  EXPECT_EQ(readTextFile(outside.path() + "/keep.txt"), "the user's");
  const QStringList aside =
      QDir(folder("a_folder")).entryList({QStringLiteral("poster.json.tmp.unreadable-*")}, QDir::Dirs);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(readTextFile(folder("a_folder") + "/" + aside.first() + "/inside.txt"), "kept for the user");
}

// The open's sweep takes what unfinished imports copied and no document
// names, folder by folder, and leaves a folder with an update under way to
// that update.
TEST_F(AssetPosterStoreTest, TheSweepAtOpenLeavesWhatIsNamedOrUnderWay) {
  const QString kept = blockingWait(store().importImage(QStringLiteral("p"), QStringLiteral("s"), source("a.png")));
  m_micros += 10;
  const QString cut = unfinishedImport(QStringLiteral("p"), QStringLiteral("s"));
  writeTextFile(folder("p") + "/s_99.png", "put in by hand");
  writeTextFile(folder("p") + "/notes.txt", "n");
  unfinishedImport(QStringLiteral("q"), QStringLiteral("s"));
  writeTextFile(folder("r") + "/s_6.png", "named by a damaged document");
  writeTextFile(folder("r") + "/poster.json", "[");
  sweepAtOpen();
  EXPECT_FALSE(QFile::exists(cut));
  EXPECT_EQ(filesIn("p"), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("poster.json"),
                                       QFileInfo(kept).fileName(), QStringLiteral("s_99.png")}));
  EXPECT_EQ(filesIn("q"), QStringList());
  EXPECT_EQ(filesIn("r"), (QStringList{QStringLiteral("poster.json"), QStringLiteral("s_6.png")}));

  // An import queued while the sweep runs keeps its copy.
  const QString alsoCut = unfinishedImport(QStringLiteral("p"), QStringLiteral("s"));
  QCoro::Task<QString> underWay = store().importImage(QStringLiteral("p"), QStringLiteral("t"), source("b.png"));
  sweepAtOpen();
  const QString added = blockingWait(std::move(underWay));
  EXPECT_TRUE(QFile::exists(added));
  EXPECT_TRUE(QFile::exists(kept));
  EXPECT_FALSE(QFile::exists(alsoCut));
}

// A link where a poster folder, or the folder of all posters, should be:
// an edit must neither write its document into the link's target nor sweep
// the user's pictures there as unnamed ones. It fails with a clear error.
TEST_F(AssetPosterStoreTest, APosterFolderThatIsALinkLeavesTheLinksTargetUntouched) {
  const struct {
    const char* name;
    QString link;
  } cases[] = {
      {"the owner's folder", folder("p")},
      {"the folder of all posters", assets() + QStringLiteral("/asset_posters")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir outside;
    const QStringList kept{"holiday.jpg", "scan.png", "thesis.docx"};
    for (const QString& name : kept) writeTextFile(outside.path() + QLatin1Char('/') + name, name.toUtf8());
    QDir(assets()).removeRecursively();
    QDir().mkpath(QFileInfo(c.link).path());
    ASSERT_TRUE(QFile::link(outside.path(), c.link));
    const std::function<void()> edits[] = {
        [this] { blockingWait(store().setField(QStringLiteral("p"), QStringLiteral("title"), QStringLiteral("T"))); },
        [this] { blockingWait(store().importImage(QStringLiteral("p"), QStringLiteral("s"), source("a.png"))); },
        [this] { blockingWait(store().clearImage(QStringLiteral("p"), QStringLiteral("s"))); },
    };
    for (const auto& edit : edits) {
      try {
        edit();
        ADD_FAILURE() << "an edit went through the link";
      } catch (const FileSystemException& error) {
        EXPECT_EQ(error.kind(), FileSystemErrorKind::AccessDenied);
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Refused to follow a symbolic link"))) << error.message().toStdString();
      }
    }
    sweepAtOpen();
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files, QDir::Name), kept);
    for (const QString& name : kept) EXPECT_EQ(readTextFile(outside.path() + QLatin1Char('/') + name), name.toUtf8());
  }
}

// What a crash or another program may leave at the document's temporary
// name: a pipe fails the edit at once with a message instead of holding the
// window in open(); a hard link to a file elsewhere is replaced, and that
// file keeps its bytes.
TEST_F(AssetPosterStoreTest, AnEditNeitherBlocksOnAPipeNorWritesThroughAHardLink) {
  const QString temporary = folder("p") + QStringLiteral("/poster.json.tmp");
  ASSERT_TRUE(testing::makeFifo(temporary));
  // The edit writes on a worker; a blocking open would hold it there.
  QString message;
  EXPECT_TRUE(testing::finishesWithoutBlockingHere(
      [&] {
        try {
          blockingWait(store().setField(QStringLiteral("p"), QStringLiteral("title"), QStringLiteral("T")));
        } catch (const FileSystemException& error) {
          message = error.message();
        }
      },
      {temporary}));
  EXPECT_TRUE(message.startsWith(QStringLiteral("Not a regular file"))) << message.toStdString();
  EXPECT_FALSE(QFile::exists(folder("p") + QStringLiteral("/poster.json")));
  ASSERT_TRUE(QFile::remove(temporary));

  QTemporaryDir outside;
  const QString keep = outside.path() + QStringLiteral("/tax-return.pdf");
  writeTextFile(keep, "private");
  ASSERT_EQ(::link(QFile::encodeName(keep).constData(), QFile::encodeName(temporary).constData()), 0);
  blockingWait(store().setField(QStringLiteral("p"), QStringLiteral("title"), QStringLiteral("T")));
  EXPECT_EQ(readTextFile(keep), QByteArray("private"));
  EXPECT_EQ(blockingWait(store().read(QStringLiteral("p"))).field(QStringLiteral("title")), QStringLiteral("T"));
}

TEST_F(AssetPosterStoreTest, UpdateRules) {
  // Blank text on a poster without that field rewrites the same content.
  blockingWait(store().setField(QStringLiteral("r"), QStringLiteral("title"), QStringLiteral("T")));
  const QByteArray before = readTextFile(folder("r") + "/poster.json");
  blockingWait(store().setField(QStringLiteral("r"), QStringLiteral("subtitle"), QStringLiteral("   ")));
  EXPECT_EQ(readTextFile(folder("r") + "/poster.json"), before);

  // Two imports back to back: only the second copy stays.
  QCoro::Task<QString> first = store().importImage(QStringLiteral("r"), QStringLiteral("s"), source("1.png"));
  m_micros += 5;
  QCoro::Task<QString> second = store().importImage(QStringLiteral("r"), QStringLiteral("s"), source("2.png"));
  const QString secondPath = blockingWait(std::move(second));
  blockingWait(std::move(first));
  EXPECT_EQ(filesIn("r"), (QStringList{QStringLiteral("poster.json"), QStringLiteral("s_1700000000000005.png")}));
  EXPECT_EQ(blockingWait(store().read(QStringLiteral("r"))).image(QStringLiteral("s")), secondPath);

  // Two slots naming one file: clearing one keeps it.
  writeTextFile(folder("r") + "/poster.json",
                R"({"images":{"a":"s_1700000000000005.png","b":"s_1700000000000005.png"}})");
  blockingWait(store().clearImage(QStringLiteral("r"), QStringLiteral("a")));
  EXPECT_TRUE(QFile::exists(secondPath));

  // Clearing an unset slot still writes the file.
  blockingWait(store().clearImage(QStringLiteral("fresh"), QStringLiteral("none")));
  EXPECT_EQ(readTextFile(folder("fresh") + "/poster.json"),
            QByteArray("{\n  \"version\": 1,\n  \"fields\": {},\n  \"images\": {}\n}"));
}

TEST_F(AssetPosterStoreTest, ImportsInOneMicrosecondNameDistinctFiles) {
  const QString a = blockingWait(store().importImage(QStringLiteral("m"), QStringLiteral("x"), source("a.png")));
  const QString b = blockingWait(store().importImage(QStringLiteral("m"), QStringLiteral("y"), source("b.png")));
  const QString c = blockingWait(store().importImage(QStringLiteral("m"), QStringLiteral("x"), source("c.png")));
  EXPECT_NE(a, c);
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_TRUE(QFile::exists(b));
  EXPECT_TRUE(QFile::exists(c));
}

TEST_F(AssetPosterStoreTest, SafeNames) {
  const QString copy =
      blockingWait(store().importImage(QStringLiteral("o"), QStringLiteral("ortho.1"), source("Shot.PNG")));
  EXPECT_EQ(copy, folder("o") + "/ortho.1_1700000000000000.png");

  const struct {
    QString id;
    QString folder;
  } rows[] = {{QStringLiteral("a/b c"), QStringLiteral("a_b_c")},
              {QStringLiteral("."), QStringLiteral("_")},
              {QStringLiteral(".."), QStringLiteral("__")},
              {QStringLiteral("caf\u00e9:1"), QStringLiteral("caf__1")}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id.toStdString());
    EXPECT_EQ(store().posterDirectory(row.id), folder(row.folder));
    blockingWait(store().setField(row.id, QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_TRUE(QFile::exists(folder(row.folder) + "/poster.json"));
  }
  EXPECT_FALSE(QFile::exists(assets() + "/asset_posters/poster.json"));
  EXPECT_FALSE(QFile::exists(assets() + "/poster.json"));
  EXPECT_THROW(store().posterDirectory(QString()), ArgumentError);

  // Two ids sharing a folder, updated at once, keep both changes: the
  // import waits for its copy between reading and writing the document.
  QCoro::Task<QString> one = store().importImage(QStringLiteral("s b"), QStringLiteral("pic"), source("s.png"));
  QCoro::Task<void> two = store().setField(QStringLiteral("s_b"), QStringLiteral("two"), QStringLiteral("2"));
  blockingWait(std::move(two));
  blockingWait(std::move(one));
  const PosterDocument shared = blockingWait(store().read(QStringLiteral("s_b")));
  EXPECT_TRUE(shared.image(QStringLiteral("pic")));
  EXPECT_EQ(shared.field(QStringLiteral("two")), QStringLiteral("2"));
}

TEST_F(AssetPosterStoreTest, ImportFailuresAndAFailedWrite) {
  try {
    blockingWait(store().importImage(QStringLiteral("f"), QStringLiteral("s"), source("scan.bmp")));
    FAIL();
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Unsupported image extension: .bmp"));
  }
  const QString missing = m_root.path() + "/gone.png";
  try {
    blockingWait(store().importImage(QStringLiteral("f"), QStringLiteral("s"), missing));
    FAIL();
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Source image does not exist: ") + missing);
  }
  EXPECT_FALSE(QFile::exists(folder("f")));

  blockingWait(store().setField(QStringLiteral("f"), QStringLiteral("k"), QStringLiteral("old")));
  const QByteArray before = readTextFile(folder("f") + "/poster.json");
  ASSERT_TRUE(QDir().mkpath(folder("f") + "/poster.json.tmp"));
  EXPECT_THROW(blockingWait(store().setField(QStringLiteral("f"), QStringLiteral("k"), QStringLiteral("new"))),
               FileSystemException);
  EXPECT_EQ(readTextFile(folder("f") + "/poster.json"), before);
  ASSERT_TRUE(QDir(folder("f") + "/poster.json.tmp").removeRecursively());
  blockingWait(store().setField(QStringLiteral("f"), QStringLiteral("k"), QStringLiteral("new")));
  EXPECT_EQ(blockingWait(store().read(QStringLiteral("f"))).field(QStringLiteral("k")), QStringLiteral("new"));
}

}  // namespace
}  // namespace zelk
