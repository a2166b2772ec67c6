// Pictures of a project that are pipes (a FIFO named as a cover, a reference
// or a compared picture): the decoders refuse them at once, so the workers
// that every heavy job shares never wait in open() for a writer.
#include "core/async/worker_pool.h"
#include "core/images/cover_image_cache.h"
#include "core/images/picture_file.h"
#include "features/references/presentation/comparison_image.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"
#include "support/fifo_guard.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelk {
namespace {

using testing::blockingWait;

// Opens the pipes for writing, again and again, until it goes: a decoder
// that waits in open() goes on, so a run of the faulty code still ends.
class PipeReleaser {
 public:
  explicit PipeReleaser(QStringList pipes) : m_pipes(std::move(pipes)), m_thread([this] { run(); }) {}
  ~PipeReleaser() {
    m_stop = true;
    m_thread.join();
  }

 private:
  void run() {
    while (!m_stop) {
      for (const QString& pipe : m_pipes) {
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
      QThread::msleep(5);
    }
  }
  QStringList m_pipes;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST(PicturePipes, PipesNamedAsPicturesLeaveAWorkerForTheNextJob) {
  QTemporaryDir dir;
  // As many as there are workers, and at least three.
  const int count = std::max(3, static_cast<int>(std::thread::hardware_concurrency()));
  QStringList pipes;
  for (int i = 0; i < count; ++i) {
    pipes << dir.filePath(QStringLiteral("picture-%1.png").arg(i));
    ASSERT_TRUE(testing::makeFifo(pipes.back()));
  }
  CoverImageCache::instance().clear();
  std::vector<QCoro::Task<QImage>> covers;
  std::vector<std::unique_ptr<ComparisonImage>> compared;
  for (int i = 0; i < count; ++i) {
    if (i % 2 == 0) {
      covers.push_back(CoverImageCache::instance().load(pipes[i], QSize(64, 64)));
    } else {
      compared.push_back(std::make_unique<ComparisonImage>(pipes[i]));
    }
  }
  std::atomic<bool> ran{false};
  async::postToWorker([&ran] { ran = true; });
  const auto start = std::chrono::steady_clock::now();
  while (!ran && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) QThread::msleep(2);
  const bool ranWithinASecond = ran;

  const PipeReleaser releaser(pipes);
  for (QCoro::Task<QImage>& cover : covers) EXPECT_TRUE(blockingWait(std::move(cover)).isNull());
  for (const auto& image : compared) {
    ASSERT_TRUE(testing::waitUntil([&] { return image->state() != ComparisonImage::State::loading; }));
    EXPECT_EQ(image->state(), ComparisonImage::State::broken);
  }
  ASSERT_TRUE(testing::waitUntil([&] { return ran.load(); }));
  EXPECT_TRUE(ranWithinASecond);
}

// What a decoder is handed: a regular file only, reached through a link or
// not; anything else is refused unopened.
TEST(PicturePipes, OnlyARegularFileIsOpenedForADecoder) {
  QTemporaryDir dir;
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(dir.filePath("real.png"), "PNG"));
  ASSERT_TRUE(QFile::link(dir.filePath("real.png"), dir.filePath("linked.png")));
  ASSERT_TRUE(testing::makeFifo(dir.filePath("pipe.png")));
  ASSERT_TRUE(QFile::link(dir.filePath("pipe.png"), dir.filePath("to-pipe.png")));
  ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.png")));
  const struct {
    const char* name;
    bool opened;
  } rows[] = {{"real.png", true},  {"linked.png", true},  {"pipe.png", false},
              {"to-pipe.png", false}, {"folder.png", false}, {"missing.png", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<QFile> file;
    EXPECT_TRUE(testing::finishesWithoutBlocking([&] { file = openPictureFile(dir.filePath(row.name)); },
                                                 {dir.filePath("pipe.png")}));
    ASSERT_EQ(file != nullptr, row.opened);
    if (file) {
      EXPECT_EQ(QImageReader(file.get()).read().size(), QSize(4, 3));
    }
  }
  // The app's own compiled-in pictures (the dashboard's placeholders) open
  // as they are.
  const std::unique_ptr<QFile> compiledIn = openPictureFile(QStringLiteral(":/assets/backgrounds/zelk_cover_placeholder.jpg"));
  ASSERT_NE(compiledIn, nullptr);
  EXPECT_FALSE(QImageReader(compiledIn.get()).read().isNull());
}

}  // namespace
}  // namespace zelk
