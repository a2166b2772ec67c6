#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/async/wait_until.h"
#include "support/fake_clock.h"
#include "support/temp_folders.h"
#include "support/thrown.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;
using testing::readTextFile;
using testing::writeTextFile;
using namespace std::chrono_literals;

using testing::failureOf;

// Stands in for the file system's rename; the first `failures` calls fail
// with `kind`, as when another process holds the entry open.
struct ScriptedRename {
  int failures = 0;
  FileSystemErrorKind kind = FileSystemErrorKind::AccessDenied;
  QStringList sources;

  void operator()(const QString& from, const QString& to) {
    sources.push_back(from);
    if (failures > 0) {
      --failures;
      throw FileSystemException(kind, QStringLiteral("Cannot rename"), from, QStringLiteral("held open"));
    }
    fs::renamePath(from, to);
  }
};

void setModificationTime(const QString& path, const DateTime& time) {
  const std::int64_t us = time.microsecondsSinceEpoch();
  const timespec times[2] = {{us / 1'000'000, (us % 1'000'000) * 1000}, {us / 1'000'000, (us % 1'000'000) * 1000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class DraftJournalTest : public ::testing::Test {
 protected:
  QString package() const { return m_dir.path() + "/p.zelkproject"; }
  QString folder() const { return package() + "/recovery/draft-journal"; }
  QString at(const QString& name) const { return folder() + "/" + name; }
  QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  std::unique_ptr<DurableDraftJournal> journal() {
    return std::make_unique<DurableDraftJournal>(
        folder(), m_clock, m_timers, [this](const QString& from, const QString& to) { m_rename(from, to); });
  }

  // The temporary file is written on a worker; its first rename follows.
  void untilRenameAttempts(qsizetype attempts) {
    ASSERT_TRUE(testing::waitUntil([&] { return m_rename.sources.size() >= attempts; }));
  }

  // Moves fake time forward and lets the resumed coroutines run.
  void advance(std::chrono::milliseconds duration) {
    m_timers.advance(duration);
    drainEvents();
  }

  QTemporaryDir m_dir;
  testing::FakeClock m_clock{DateTime::utcFromFields(2024, 5, 6, 7, 8, 9, 10, 11).toLocal()};
  testing::FakeTimerSource m_timers;
  ScriptedRename m_rename;
};

TEST_F(DraftJournalTest, FirstStageCreatesTheFolderAndWritesTheEntryAsCompactJson) {
  auto j = journal();
  blockingWait(j->stage("chapter 1/scene:2", "She said “no” — then\nleft."));

  // Characters were replaced in the name, so a short hash of the id keeps
  // it apart from "chapter_1_scene_2" and the like.
  const QString entry = "chapter_1_scene_2-d9bf3224";
  EXPECT_EQ(readTextFile(at(entry + ".json")),
            QByteArray("{\"sceneId\":\"chapter 1/scene:2\",\"content\":\"She said “no” — then\\nleft.\","
                       "\"stagedAt\":\"2024-05-06T07:08:09.010011Z\"}"));
  EXPECT_EQ(files(), QStringList{entry + ".json"});

  // The temporary file carried the process's tag and the object's sequence.
  const QString tag = DurableDraftJournal::instanceTag();
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{6}$").match(tag).hasMatch()) << tag.toStdString();
  m_clock.set(DateTime::utcFromFields(2024, 5, 6, 7, 8, 10));
  blockingWait(j->stage("chapter 1/scene:2", "second"));
  EXPECT_EQ(m_rename.sources,
            (QStringList{at(entry + "." + tag + ".1.json.tmp"), at(entry + "." + tag + ".2.json.tmp")}));
  EXPECT_EQ(readTextFile(at(entry + ".json")),
            QByteArray(R"({"sceneId":"chapter 1/scene:2","content":"second","stagedAt":"2024-05-06T07:08:10.000Z"})"));
}

// An edit of a field also names what the field stored when the edit began;
// readers that do not know "base" read the entry as before.
TEST_F(DraftJournalTest, AnEntryMayNameWhatItsTargetStoredWhenTheEditBegan) {
  auto j = journal();
  blockingWait(j->stage("poster/a1/tagline", "Baru", QString("Lama")));
  blockingWait(j->stageCleared("poster/a1/title", " ", QString("Judul")));
  EXPECT_EQ(readTextFile(at("poster_a1_tagline-" + sha256Hex(QByteArray("poster/a1/tagline")).left(8) + ".json")),
            QByteArray(R"({"sceneId":"poster/a1/tagline","content":"Baru","stagedAt":"2024-05-06T07:08:09.010011Z",)"
                       R"("base":"Lama"})"));
  writeTextFile(at("b.json"), R"({"sceneId":"b","content":"t","base":5})");  // unknown, not unreadable

  std::vector<PendingDraftEntry> expected = {{"b", "t", false},
                                             {"poster/a1/tagline", "Baru", false, QString(), QString("Lama")},
                                             {"poster/a1/title", " ", false, QString(), QString("Judul")}};
  EXPECT_EQ(blockingWait(j->pendingEntries()), expected);
}

TEST(DraftJournalSafeIdTest, ReplacesEveryCodeUnitOutsideTheSafeSet) {
  const std::pair<QString, QString> cases[] = {
      {"scene-01_A", "scene-01_A"},
      {"chapter 1/scene:2", "chapter_1_scene_2"},
      {"..\\x.json", "___x_json"},
      {"café", "caf_"},
      {QString::fromUtf8("a😀b"), "a__b"},  // outside the BMP: two code units
      {"", ""},
  };
  for (const auto& [id, safe] : cases) {
    EXPECT_EQ(DurableDraftJournal::safeSceneId(id), safe) << id.toStdString();
    EXPECT_EQ(DurableDraftJournal::safeSceneId(safe), safe);
  }
}

TEST_F(DraftJournalTest, IdsThatDifferOnlyInReplacedCharactersKeepTheirOwnEntries) {
  auto j = journal();
  // Each id's entry name; all four share the safe id.
  const std::pair<QString, QString> scenes[] = {
      {"chapter_1_scene_2", "chapter_1_scene_2.json"},
      {"chapter 1/scene:2", "chapter_1_scene_2-d9bf3224.json"},
      {"chapter:1 scene/2", ""},
      {"chapter 1 scene 2", ""},
  };
  for (const auto& [id, name] : scenes) blockingWait(j->stage(id, "text of " + id));
  for (const auto& [id, name] : scenes) {
    if (!name.isEmpty()) {
      EXPECT_TRUE(fs::exists(at(name))) << name.toStdString();
    }
  }
  std::vector<PendingDraftEntry> expected;
  for (const auto& [id, name] : scenes) expected.push_back({id, "text of " + id, false});
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.sceneId < b.sceneId; });
  EXPECT_EQ(blockingWait(j->pendingEntries()), expected);

  // Acknowledging one scene leaves the others' unsaved text alone.
  for (const auto& [id, name] : scenes) {
    blockingWait(j->acknowledge(id, "text of " + id));
    expected.erase(std::find(expected.begin(), expected.end(), PendingDraftEntry{id, "text of " + id, false}));
    EXPECT_EQ(blockingWait(j->pendingEntries()), expected) << id.toStdString();
  }
  EXPECT_EQ(files(), QStringList{});

  // A damaged entry under a hashed name is listed by that name, and
  // acknowledging that name removes it.
  writeTextFile(at("chapter_1_scene_2-d9bf3224.json"), "{");
  EXPECT_EQ(blockingWait(j->pendingEntries()),
            (std::vector<PendingDraftEntry>{{"chapter_1_scene_2-d9bf3224", "", true}}));
  blockingWait(j->acknowledge("chapter_1_scene_2-d9bf3224"));
  EXPECT_EQ(files(), QStringList{});
}

// Entries of ids with replaced characters used to be named by the safe id
// alone; text staged before an update must still be offered and cleared.
TEST_F(DraftJournalTest, EntriesUnderTheFormerNameOfAnIdStayPendingUntilSupersededOrAcknowledged) {
  const QString former = "chapter_1_scene_2.json";
  const QByteArray unsaved =
      R"({"sceneId":"chapter 1/scene:2","content":"typed before","stagedAt":"2024-01-01T00:00:00.000Z"})";
  auto j = journal();

  writeTextFile(at(former), unsaved);
  EXPECT_EQ(blockingWait(j->pendingEntries()),
            (std::vector<PendingDraftEntry>{{"chapter 1/scene:2", "typed before", false}}));
  // Restored and saved, or discarded.
  blockingWait(j->acknowledge("chapter 1/scene:2", QString("other text")));
  EXPECT_TRUE(fs::exists(at(former)));
  blockingWait(j->acknowledge("chapter 1/scene:2", QString("typed before")));
  EXPECT_FALSE(fs::exists(at(former)));
  writeTextFile(at(former), unsaved);
  blockingWait(j->acknowledge("chapter 1/scene:2"));
  EXPECT_FALSE(fs::exists(at(former)));

  // A newer stage supersedes it.
  writeTextFile(at(former), unsaved);
  blockingWait(j->stage("chapter 1/scene:2", "typed after"));
  EXPECT_EQ(files(), QStringList{"chapter_1_scene_2-d9bf3224.json"});
  EXPECT_EQ(blockingWait(j->pendingEntries()),
            (std::vector<PendingDraftEntry>{{"chapter 1/scene:2", "typed after", false}}));

  // Left beside the newer entry (a crash in between), it is not offered.
  writeTextFile(at(former), unsaved);
  EXPECT_EQ(blockingWait(j->pendingEntries()),
            (std::vector<PendingDraftEntry>{{"chapter 1/scene:2", "typed after", false}}));
  blockingWait(j->acknowledge("chapter 1/scene:2", QString("typed after")));
  EXPECT_EQ(files(), QStringList{});

  // That name is also the entry of the scene "chapter_1_scene_2"; nothing
  // done for the other id touches it, nor a file there that cannot be read.
  for (const QByteArray& owned : {QByteArray(R"({"sceneId":"chapter_1_scene_2","content":"mine"})"), QByteArray("{")}) {
    writeTextFile(at(former), owned);
    blockingWait(j->acknowledge("chapter 1/scene:2", QString("mine")));
    blockingWait(j->acknowledge("chapter 1/scene:2"));
    blockingWait(j->stage("chapter 1/scene:2", "typed after"));
    blockingWait(j->acknowledge("chapter 1/scene:2"));
    EXPECT_EQ(files(), QStringList{former});
    EXPECT_EQ(readTextFile(at(former)), owned);
  }
}

TEST_F(DraftJournalTest, BlankContentAndAClosedJournalAreRefusedWithoutWriting) {
  auto j = journal();
  for (const QString& blank : {QString(), QString("   "), QString(" \t\r\n")}) {
    EXPECT_EQ(failureOf<ArgumentError>([&] { blockingWait(j->stage("s", blank)); }),
              "journal content must not be blank");
  }
  blockingWait(j->close());
  blockingWait(j->close());  // twice is harmless
  // Blankness is judged before the closed state.
  EXPECT_EQ(failureOf<ArgumentError>([&] { blockingWait(j->stage("s", "  ")); }), "journal content must not be blank");
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(j->stage("s", "text")); }), "journal is closed");
  EXPECT_FALSE(QDir(package()).exists());

  // A closed journal still lists and acknowledges.
  writeTextFile(at("s.json"), R"({"sceneId":"s","content":"x"})");
  EXPECT_EQ(blockingWait(j->pendingEntries()).size(), 1u);
  blockingWait(j->acknowledge("s"));
  EXPECT_FALSE(fs::exists(at("s.json")));
}

// Emptying a scene is an edit of its own: its entry takes the usual form
// with the blank text, replaces the older text, and is listed and
// acknowledged like any other; only blank text goes this way.
TEST_F(DraftJournalTest, AClearedSceneIsStagedAsItsBlankTextInTheUsualForm) {
  auto j = journal();
  blockingWait(j->stage("s", "old words"));
  blockingWait(j->stageCleared("s", " \n"));
  EXPECT_EQ(readTextFile(at("s.json")),
            QByteArray(R"({"sceneId":"s","content":" \n","stagedAt":"2024-05-06T07:08:09.010011Z"})"));
  const std::vector<PendingDraftEntry> listed = blockingWait(j->pendingEntries());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].content, " \n");
  EXPECT_FALSE(listed[0].corrupt);
  blockingWait(j->acknowledge("s", QStringLiteral("old words")));
  EXPECT_TRUE(fs::exists(at("s.json"))) << "an older text's acknowledgement leaves the clearing";
  blockingWait(j->acknowledge("s", QStringLiteral(" \n")));
  EXPECT_FALSE(fs::exists(at("s.json")));

  EXPECT_EQ(failureOf<ArgumentError>([&] { blockingWait(j->stageCleared("s", "words")); }),
            "journal content must be blank");
  EXPECT_FALSE(fs::exists(at("s.json")));
  blockingWait(j->close());
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(j->stageCleared("s", "")); }), "journal is closed");
}

// Unsaved scene text through a linked folder would land outside the package.
TEST_F(DraftJournalTest, AJournalFolderThatIsALinkIsRefusedAndNothingGoesThroughIt) {
  const QString outside = m_dir.path() + "/outside";
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(QDir().mkpath(package() + "/recovery"));
  ASSERT_TRUE(QFile::link(outside, folder()));
  writeTextFile(outside + "/s.json", R"({"sceneId":"s","content":"theirs"})");
  writeTextFile(outside + "/old.1.json.tmp", "left");
  setModificationTime(outside + "/old.1.json.tmp", m_clock.now().addMicroseconds(-120'000'000));
  auto j = journal();

  const std::pair<const char*, std::function<void()>> operations[] = {
      {"stage", [&] { blockingWait(j->stage("s", "unsaved scene text")); }},
      {"acknowledge", [&] { blockingWait(j->acknowledge("s")); }},
      {"pendingEntries", [&] { blockingWait(j->pendingEntries()); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    const auto refused = testing::thrownBy<FileSystemException>(operation);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind(), FileSystemErrorKind::AccessDenied);
  }
  EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"old.1.json.tmp", "s.json"}));
  EXPECT_EQ(readTextFile(outside + "/s.json"), R"({"sceneId":"s","content":"theirs"})");
}

// A check for links followed by a write by path loses to a link swapped in
// between; each step must open the folders itself, from the package down.
TEST_F(DraftJournalTest, StagesWhileTheFolderIsSwappedForALinkWriteNothingOutside) {
  const QString outside = m_dir.path() + "/outside";
  const QString aside = package() + "/recovery/aside";
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(QDir().mkpath(folder()));
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const QByteArray journalFolder = QFile::encodeName(folder());
    const QByteArray asideFolder = QFile::encodeName(aside);
    const QByteArray target = QFile::encodeName(outside);
    const auto pause = [] {
      for (int i = 0; i < 20; ++i) std::this_thread::yield();
    };
    while (!stop) {
      pause();
      if (::rename(journalFolder.constData(), asideFolder.constData()) != 0) continue;
      if (::symlink(target.constData(), journalFolder.constData()) == 0) {
        pause();
        ::unlink(journalFolder.constData());
      }
      // The journal may have made the folder anew meanwhile.
      if (::rename(asideFolder.constData(), journalFolder.constData()) != 0) QDir(aside).removeRecursively();
    }
  });
  DurableDraftJournal j(folder(), package());
  int staged = 0;
  for (int i = 0; i < 2000; ++i) {
    try {
      blockingWait(j.stage(QStringLiteral("scene-%1").arg(i % 5), QStringLiteral("unsaved text %1").arg(i)));
      ++staged;
    } catch (const FileSystemException&) {
      // Refused or cut short by the swap; neither may reach outside.
    }
  }
  stop = true;
  swapper.join();
  EXPECT_GT(staged, 0);
  EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
}

TEST_F(DraftJournalTest, AcknowledgementRemovesOnlyTheTextItConfirms) {
  auto j = journal();
  const QString entry = at("s_1-00015405.json");
  blockingWait(j->stage("s 1", "newer text"));
  ASSERT_TRUE(fs::exists(entry));

  blockingWait(j->acknowledge("s 1", QString("older text")));
  EXPECT_TRUE(fs::exists(entry));
  blockingWait(j->acknowledge("s 1", QString("newer text")));
  EXPECT_FALSE(fs::exists(entry));
  blockingWait(j->acknowledge("s 1", QString("newer text")));  // missing: nothing to do
  blockingWait(j->acknowledge("s 1"));

  // Damaged or foreign entries are kept by a confirming acknowledgement and
  // removed by one without content.
  for (const QByteArray& damaged :
       {QByteArray("{"), QByteArray("[\"newer text\"]"), QByteArray(R"({"content":7})"), QByteArray("\xff\xfe")}) {
    writeTextFile(entry, damaged);
    blockingWait(j->acknowledge("s 1", QString("newer text")));
    EXPECT_EQ(readTextFile(entry), damaged);
    blockingWait(j->acknowledge("s 1"));
    EXPECT_FALSE(fs::exists(entry));
  }
}

TEST_F(DraftJournalTest, PendingEntriesListsReadableAndDamagedEntriesSortedBySceneId) {
  auto j = journal();
  EXPECT_TRUE(blockingWait(j->pendingEntries()).empty());
  EXPECT_FALSE(QDir(package() + "/recovery").exists());

  writeTextFile(at("c.json"), R"({"sceneId":"c","content":"third","stagedAt":"2024-01-01T00:00:00.000Z"})");
  writeTextFile(at("a.json"), R"({"sceneId":"a","content":""})");  // no stagedAt is fine
  writeTextFile(at("b_2.json"), R"({"sceneId":"b/2","content":"second"})");
  // Damaged in every way the reader checks; each is named after its file.
  writeTextFile(at("x.json"), "{");
  writeTextFile(at("y1.json"), R"({"sceneId":"","content":"t"})");
  writeTextFile(at("y2.json"), R"({"sceneId":"y2","content":5})");
  writeTextFile(at("y3.json"), R"({"sceneId":"y3","content":"t","stagedAt":1})");
  writeTextFile(at("y4.json"), R"(["y4"])");
  writeTextFile(at("y5.json"), "{\"sceneId\":\"y5\",\"content\":\"\xc3\x28\"}");
  writeTextFile(at("y6.json"), R"({"content":"t"})");
  // Not entries.
  writeTextFile(at("z.json.tmp"), R"({"sceneId":"z","content":"t"})");
  writeTextFile(at("Z.JSON"), R"({"sceneId":"Z","content":"t"})");
  writeTextFile(at("notes.txt"), "t");
  QDir().mkpath(at("dir.json"));

  const std::vector<PendingDraftEntry> expected = {
      {"a", "", false}, {"b/2", "second", false}, {"c", "third", false}, {"x", "", true},  {"y1", "", true},
      {"y2", "", true}, {"y3", "", true},         {"y4", "", true},      {"y5", "", true}, {"y6", "", true},
  };
  EXPECT_EQ(blockingWait(j->pendingEntries()), expected);
}

TEST_F(DraftJournalTest, TemporaryFilesAreSweptOnceAfterSixtySeconds) {
  writeTextFile(at("fresh.abc123.1.json.tmp"), "{");
  writeTextFile(at("stale.abc123.1.json.tmp"), "{");
  writeTextFile(at("old.json.bak"), "{");  // not a journal temporary file
  const DateTime written = DateTime::utcFromFields(2024, 5, 6, 7, 0, 0, 0, 500);
  for (const QString name : {"fresh.abc123.1.json.tmp", "stale.abc123.1.json.tmp", "old.json.bak"}) {
    setModificationTime(at(name), written);
  }
  setModificationTime(at("stale.abc123.1.json.tmp"), written.addMicroseconds(-1'000'000));

  // Exactly 59 s and 60 s old.
  m_clock.set(written.addMicroseconds(59'000'000));
  auto first = journal();
  EXPECT_TRUE(blockingWait(first->pendingEntries()).empty());
  EXPECT_EQ(files(), (QStringList{"fresh.abc123.1.json.tmp", "old.json.bak"}));

  // The same object does not sweep again; a new one does.
  m_clock.set(written.addMicroseconds(600'000'000));
  blockingWait(first->pendingEntries());
  EXPECT_EQ(files(), (QStringList{"fresh.abc123.1.json.tmp", "old.json.bak"}));
  blockingWait(journal()->pendingEntries());
  EXPECT_EQ(files(), QStringList{"old.json.bak"});
}

TEST_F(DraftJournalTest, RenameHeldOpenIsRetriedWithGrowingWaits) {
  auto j = journal();
  m_rename.failures = 3;
  auto staging = j->stage("s", "text");
  untilRenameAttempts(1);
  EXPECT_EQ(m_rename.sources.size(), 1);
  int attempts = 1;
  for (const int wait : {10, 20, 40}) {
    advance(std::chrono::milliseconds(wait - 1));
    EXPECT_EQ(m_rename.sources.size(), attempts) << "too early before the wait of " << wait << " ms";
    advance(1ms);
    EXPECT_EQ(m_rename.sources.size(), ++attempts);
  }
  blockingWait(std::move(staging));
  EXPECT_EQ(files(), QStringList{"s.json"});
}

TEST_F(DraftJournalTest, AFailedRenameKeepsThePreviousEntryAndLeavesTheTemporaryFile) {
  auto j = journal();
  blockingWait(j->stage("s", "saved before"));
  const QByteArray before = readTextFile(at("s.json"));

  // Held open throughout: seven attempts over 630 ms, then the error.
  m_rename.failures = 100;
  m_rename.sources.clear();
  auto held = j->stage("s", "lost rename");
  untilRenameAttempts(1);
  for (const int wait : {10, 20, 40, 80, 160}) advance(std::chrono::milliseconds(wait));
  EXPECT_EQ(m_rename.sources.size(), 6);
  advance(319ms);
  EXPECT_EQ(m_rename.sources.size(), 6);
  advance(1ms);
  EXPECT_EQ(m_rename.sources.size(), 7);
  EXPECT_EQ(m_timers.nowMilliseconds(), 630);
  EXPECT_THROW(blockingWait(std::move(held)), FileSystemException);
  EXPECT_EQ(readTextFile(at("s.json")), before);
  const QString leftover = "s." + DurableDraftJournal::instanceTag() + ".2.json.tmp";
  EXPECT_EQ(files(), (QStringList{leftover, "s.json"}));

  // Any other failure is passed on at once.
  m_rename.failures = 1;
  m_rename.kind = FileSystemErrorKind::NotFound;
  m_rename.sources.clear();
  EXPECT_THROW(blockingWait(j->stage("s", "gone")), FileSystemException);
  EXPECT_EQ(m_rename.sources.size(), 1);
  EXPECT_EQ(m_timers.pendingCount(), 0u);
}

TEST_F(DraftJournalTest, AFailedTemporaryWriteIsPassedOnAndQueuesNoRename) {
  auto j = journal();
  blockingWait(j->stage("s", "kept"));
  const QByteArray before = readTextFile(at("s.json"));
  // A folder where the next temporary file would go makes its write fail.
  QDir().mkpath(at("s." + DurableDraftJournal::instanceTag() + ".2.json.tmp"));
  m_rename.sources.clear();
  EXPECT_THROW(blockingWait(j->stage("s", "unwritten")), FileSystemException);
  EXPECT_TRUE(m_rename.sources.isEmpty());
  EXPECT_EQ(readTextFile(at("s.json")), before);
}

TEST_F(DraftJournalTest, RenamesOfOneSceneLandInStagingOrder) {
  auto j = journal();
  // The first rename waits for a retry; later stages queue behind it
  // instead of being overwritten by it.
  m_rename.failures = 1;
  auto first = j->stage("s", "one");
  untilRenameAttempts(1);
  // Their temporary files are written on workers, in any order.
  auto second = j->stage("s", "two");
  auto third = j->stage("s", "three");
  auto other = j->stage("t", "other scene");  // not held up by scene s
  blockingWait(std::move(other));
  EXPECT_EQ(m_rename.sources.size(), 2);
  advance(10ms);
  blockingWait(std::move(first));
  blockingWait(std::move(second));
  blockingWait(std::move(third));
  const QString tag = DurableDraftJournal::instanceTag();
  EXPECT_EQ(m_rename.sources,
            (QStringList{at("s." + tag + ".1.json.tmp"), at("t." + tag + ".4.json.tmp"), at("s." + tag + ".1.json.tmp"),
                         at("s." + tag + ".2.json.tmp"), at("s." + tag + ".3.json.tmp")}));
  EXPECT_EQ(files(), (QStringList{"s.json", "t.json"}));
  const auto pending = blockingWait(j->pendingEntries());
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0], (PendingDraftEntry{"s", "three", false}));
}

TEST_F(DraftJournalTest, CloseWaitsForAStageInItsRenameRetry) {
  auto j = journal();
  m_rename.failures = 1;
  auto staging = j->stage("s", "text");
  auto closing = j->close();
  untilRenameAttempts(1);
  drainEvents();
  EXPECT_FALSE(closing.isReady());
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(j->stage("s", "late")); }), "journal is closed");
  advance(10ms);
  // The retried rename, then the folder's flush on a worker.
  EXPECT_TRUE(testing::waitUntil([&] { return closing.isReady(); }));
  EXPECT_EQ(m_rename.sources.size(), 2);
  blockingWait(std::move(closing));
  blockingWait(std::move(staging));
  EXPECT_EQ(files(), QStringList{"s.json"});
}

TEST_F(DraftJournalTest, AStageOutlivesItsJournalObject) {
  auto j = journal();
  m_rename.failures = 1;
  auto staging = j->stage("s", "text");
  j.reset();
  untilRenameAttempts(1);
  advance(10ms);
  blockingWait(std::move(staging));
  EXPECT_EQ(files(), QStringList{"s.json"});
}

}  // namespace
}  // namespace zelk
