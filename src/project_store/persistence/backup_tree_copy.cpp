#include "project_store/persistence/backup_tree_copy.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"

#include <QFile>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace zelk {

namespace {

struct FileCopy {
  fs::ListedFile source;
  QString destination;
  QString digest;
  // A link or a pipe stood at the name by the time of the copy.
  fs::ListedFile::Found found = fs::ListedFile::Found::regularFile;
};

// Hashes the bytes as they are copied from `in`, which it closes.
QString copyOpenFileHashed(int in, const struct stat& info, const QString& source, const QString& destination) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
  fs::copyOpenFileUnflushed(in, info, source, destination,
                            [&](const char* data, size_t size) { EVP_DigestUpdate(context.get(), data, size); });
  QByteArray digest(32, Qt::Uninitialized);
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length);
  return toHex(digest);
}

}  // namespace

QString copyFileHashed(const QString& source, const QString& destination) {
  struct stat info {};
  const int in = fs::openRegularForReading(source, info);
  return copyOpenFileHashed(in, info, source, destination);
}

namespace {

// One file per processor at a time: hashing, not the copy, sets the pace,
// and a package is mostly many small files. Each file is opened from the
// folder it was listed in; what stands at its name by then and is not a
// regular file is not copied.
void copyAll(std::vector<FileCopy>& files) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t threads = std::min<size_t>(cores, files.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr firstError;
  std::mutex errorLock;
  auto work = [&] {
    for (size_t i = next++; i < files.size() && !failed; i = next++) {
      FileCopy& file = files[i];
      try {
        struct stat info {};
        const int in = file.source.open(info, file.found);
        if (in >= 0) file.digest = copyOpenFileHashed(in, info, file.source.shownPath(), file.destination);
      } catch (...) {
        const std::lock_guard<std::mutex> guard(errorLock);
        if (!firstError) firstError = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  if (firstError) std::rethrow_exception(firstError);
}

void makeFolder(const QString& path) {
  if (::mkdir(QFile::encodeName(path).constData(), 0755) != 0 && errno != EEXIST) {
    throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot create directory"), path);
  }
}

// The copy runs in batches of the files of this many folders, so the
// listing of a large tree is never held whole.
constexpr int kFoldersPerBatch = 256;

}  // namespace

FileDigestMap copyTreeHashed(const QString& source, const QString& destination, QStringList* skippedLinks) {
  FileDigestMap digests;
  if (!fs::isDirectory(source)) return digests;
  makeFolder(destination);
  QStringList skipped;
  std::vector<FileCopy> batch;
  int foldersInBatch = 0;
  const auto copyBatch = [&] {
    copyAll(batch);
    for (FileCopy& file : batch) {
      if (file.found == fs::ListedFile::Found::regularFile) {
        digests.emplace(file.source.relative(), std::move(file.digest));
      } else if (file.found == fs::ListedFile::Found::link) {
        skipped.push_back(file.source.relative());
      }
    }
    batch.clear();
    foldersInBatch = 0;
  };
  fs::TreeListing listing;
  // What lies outside is not the project's to copy, and a link inside
  // would be followed by its path, which a link swapped in on the way
  // could lead out: neither is followed, and the rest of the backup is
  // whole.
  listing.onLink = [&skipped](const QString& relative) { skipped.push_back(relative); };
  listing.onFolder = [&](const QString& relative) {
    makeFolder(destination + QLatin1Char('/') + relative);
    if (++foldersInBatch >= kFoldersPerBatch) copyBatch();
  };
  listing.onFile = [&](const fs::ListedFile& file) {
    batch.push_back({file, destination + QLatin1Char('/') + file.relative(), QString()});
  };
  // The tree's own folder is reached from the folder holding it, taken as
  // it is.
  fs::listTreeInside(paths::dirName(source), source, listing);
  copyBatch();
  if (skippedLinks != nullptr) *skippedLinks = std::move(skipped);
  return digests;
}

}  // namespace zelk
