#include "project_store/persistence/backup_tree_copy.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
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
  QString source;
  QString destination;
  QString relative;
  QString digest;
};

[[noreturn]] void refuseLink(const QString& path, const QString& message) {
  throw FileSystemException(FileSystemErrorKind::AccessDenied, message, path, QString());
}

// Creates the folders of the copy and lists the files to copy. `open` holds
// the real folders being walked, so a link back into one of them is caught
// instead of copied without end.
void plan(const QString& treeRoot, const QString& source, const QString& destination, const QString& relative,
          std::vector<QString>& open, std::vector<FileCopy>& files, QStringList& skippedLinks) {
  const QByteArray native = QFile::encodeName(source);
  struct stat info {};
  if (::lstat(native.constData(), &info) != 0) {
    throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot read entry"), source);
  }
  if (S_ISLNK(info.st_mode)) {
    const QString real = paths::canonicalize(source);
    // What lies outside is not the project's to copy; leaving it out keeps
    // the rest of the backup possible.
    if (!paths::isWithin(treeRoot, real) && real != treeRoot) {
      skippedLinks.push_back(relative);
      return;
    }
    if (::stat(native.constData(), &info) != 0) {
      throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot follow link"), source);
    }
  }
  if (S_ISREG(info.st_mode)) {
    files.push_back({source, destination, relative, QString()});
    return;
  }
  // Sockets, pipes and devices are not project content; they are skipped.
  if (!S_ISDIR(info.st_mode)) return;
  const QString real = paths::canonicalize(source);
  if (std::find(open.begin(), open.end(), real) != open.end()) {
    refuseLink(source, QStringLiteral("Symbolic link leads back into the copied tree"));
  }
  if (::mkdir(QFile::encodeName(destination).constData(), 0755) != 0 && errno != EEXIST) {
    throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot create directory"), destination);
  }
  open.push_back(real);
  const QString prefix = relative.isEmpty() ? QString() : relative + QLatin1Char('/');
  for (const DirectEntry& entry : listDirectEntries(source)) {
    plan(treeRoot, entry.path, destination + QLatin1Char('/') + entry.name, prefix + entry.name, open, files,
         skippedLinks);
  }
  open.pop_back();
}

}  // namespace

QString copyFileHashed(const QString& source, const QString& destination) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
  fs::copyFileUnflushed(source, destination,
                        [&](const char* data, size_t size) { EVP_DigestUpdate(context.get(), data, size); });
  QByteArray digest(32, Qt::Uninitialized);
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length);
  return toHex(digest);
}

namespace {

// One file per processor at a time: hashing, not the copy, sets the pace,
// and a package is mostly many small files.
void copyAll(std::vector<FileCopy>& files) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t threads = std::min<size_t>(cores, files.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr firstError;
  std::mutex errorLock;
  auto work = [&] {
    for (size_t i = next++; i < files.size() && !failed; i = next++) {
      try {
        files[i].digest = copyFileHashed(files[i].source, files[i].destination);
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

}  // namespace

FileDigestMap copyTreeHashed(const QString& source, const QString& destination, QStringList* skippedLinks) {
  FileDigestMap digests;
  struct stat info {};
  if (::stat(QFile::encodeName(source).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return digests;
  // A tree whose own folder is a link is not the package's wherever it
  // leads; the copy holds its empty folder.
  if (::lstat(QFile::encodeName(source).constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (::mkdir(QFile::encodeName(destination).constData(), 0755) != 0 && errno != EEXIST) {
      throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot create directory"), destination);
    }
    if (skippedLinks != nullptr) *skippedLinks = QStringList{QString()};
    return digests;
  }
  std::vector<QString> open;
  std::vector<FileCopy> files;
  const QString root = paths::canonicalize(source);
  QStringList skipped;
  plan(root, source, destination, QString(), open, files, skipped);
  if (skippedLinks != nullptr) *skippedLinks = std::move(skipped);
  copyAll(files);
  for (FileCopy& file : files) digests.emplace(std::move(file.relative), std::move(file.digest));
  return digests;
}

}  // namespace zelk
