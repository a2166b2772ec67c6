// Reads and rewrites of kept-edits records take as long as the record is
// large, and the record comes from the disk: they must not hold the threads
// that write what the user types, and among themselves they keep the order
// they were asked in.
#include "core/time/date_time.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/kept_edits.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"
#include "support/temp_folders.h"

#include <QTemporaryDir>

#include <condition_variable>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;

// Holds record reads in the middle until opened: every read, or only the
// first one to arrive.
class ReadGate {
 public:
  explicit ReadGate(bool firstOnly) : m_state(std::make_shared<State>()) {
    m_state->firstOnly = firstOnly;
    KeptEdits::setRecordReadPauseForTesting([state = m_state] {
      std::unique_lock lock(state->mutex);
      const int arrival = ++state->arrived;
      state->changed.notify_all();
      if (state->firstOnly && arrival > 1) return;
      state->changed.wait(lock, [&state] { return state->open; });
    });
  }
  ~ReadGate() {
    open();
    KeptEdits::setRecordReadPauseForTesting({});
  }
  ReadGate(const ReadGate&) = delete;
  ReadGate& operator=(const ReadGate&) = delete;

  int arrived() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->arrived;
  }
  void open() {
    const std::lock_guard lock(m_state->mutex);
    m_state->open = true;
    m_state->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool open = false;
    bool firstOnly = false;
  };
  std::shared_ptr<State> m_state;
};

const DateTime kNow = DateTime::utcFromFields(2026, 5, 1, 12);
const QString kProject = QStringLiteral("project-1");

KeptEdit keptEdit(const QString& text) { return KeptEdit{QStringLiteral("poster/asset-1/title"), text, std::nullopt}; }

TEST(KeptRecordReads, JournalWriteLandsWhileTwoRecordReadsAreHeldMidway) {
  QTemporaryDir dir;
  const QString keptFolder = dir.filePath(QStringLiteral("kept"));
  blockingWait(KeptEdits::add(keptFolder, kProject, QStringLiteral("Atlas"), keptEdit(QStringLiteral("kept")), kNow));
  DurableDraftJournal journal(dir.filePath(QStringLiteral("draft-journal")));

  ReadGate gate(false);
  QCoro::Task<std::vector<KeptEditsRecord>> first = KeptEdits::list(keptFolder);
  QCoro::Task<std::vector<KeptEditsRecord>> second = KeptEdits::list(keptFolder);
  ASSERT_TRUE(testing::waitUntil([&gate] { return gate.arrived() >= 1; }));
  QCoro::Task<void> write = journal.stage(QStringLiteral("scene-1"), QStringLiteral("typed beside the reads"));
  // A guard, not a measurement: behind the held reads it never ends.
  EXPECT_TRUE(testing::waitUntil([&write] { return write.isReady(); }, 10'000))
      << "the journal's write waited for the kept records' reads";
  gate.open();
  blockingWait(std::move(write));
  EXPECT_TRUE(readTextFile(journal.folder() + QStringLiteral("/scene-1.json")).contains("typed beside the reads"));
  for (QCoro::Task<std::vector<KeptEditsRecord>>* list : {&first, &second}) {
    const std::vector<KeptEditsRecord> records = blockingWait(std::move(*list));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].edits, std::vector<KeptEdit>{keptEdit(QStringLiteral("kept"))});
  }
}

TEST(KeptRecordReads, RewritesAndReadsOfOneRecordKeepTheOrderTheyWereAskedIn) {
  QTemporaryDir dir;
  const QString keptFolder = dir.filePath(QStringLiteral("kept"));
  const KeptEdit dropped = keptEdit(QStringLiteral("dropped by the user"));
  const KeptEdit added = keptEdit(QStringLiteral("held for the user"));
  blockingWait(KeptEdits::add(keptFolder, kProject, QStringLiteral("Atlas"), dropped, kNow));

  // The add is held between reading the record and writing it back; the
  // drop and the read are asked meanwhile, without waiting for it.
  ReadGate gate(true);
  QCoro::Task<void> add = KeptEdits::add(keptFolder, kProject, QStringLiteral("Atlas"), added, kNow);
  ASSERT_TRUE(testing::waitUntil([&gate] { return gate.arrived() >= 1; }));
  QCoro::Task<void> forget = KeptEdits::forget(keptFolder, kProject, dropped, kNow);
  QCoro::Task<std::vector<KeptEditsRecord>> list = KeptEdits::list(keptFolder);
  // Time for a drop that does not wait its turn to finish first.
  testing::waitUntil([&forget] { return forget.isReady(); }, 500);
  gate.open();
  blockingWait(std::move(add));
  blockingWait(std::move(forget));
  const std::vector<KeptEditsRecord> listed = blockingWait(std::move(list));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].edits, std::vector<KeptEdit>{added}) << "the read sees the drop asked before it";
  const std::vector<KeptEditsRecord> after = blockingWait(KeptEdits::list(keptFolder));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].edits, std::vector<KeptEdit>{added}) << "the dropped text came back, or the added one was lost";
}

}  // namespace
}  // namespace zelk
