/*
 * Computes a SHA-256 over a set of files, taken either from a folder on disk or from a portable
 * archive, and checks an archive against the checksum in its manifest. Both computations drop the
 * manifest, sort by path and feed path then content into one running digest, so they must change
 * together or their values stop matching. Verification reads the stored checksum first and hashes
 * the whole archive only when there is one to compare with.
 */
#include "features/project_resilience/data/archive_integrity.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "features/project_resilience/data/file_tree_walk.h"
#include "core/archive/portable_archive.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <utility>
#include <vector>

namespace zelk {

namespace {

// Limit handed to the manifest read in `verify`: 1024 * 1024 = 1,048,576. When that read gives no
// bytes, the archive does not verify.
constexpr std::int64_t kArchiveManifestLimit = 1024 * 1024;

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The context is owned from the moment it is created, so it is freed even when the initialisation
// fails and throws.
DigestContext newDigest() {
  DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    throw StateError(QStringLiteral("SHA-256 is not available"));
  }
  return context;
}

void update(EVP_MD_CTX* context, const char* data, std::int64_t size) {
  if (EVP_DigestUpdate(context, data, static_cast<std::size_t>(size)) != 1) {
    throw StateError(QStringLiteral("SHA-256 update failed"));
  }
}

void update(EVP_MD_CTX* context, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  update(context, utf8.constData(), utf8.size());
}

// Gives lowercase hex, 64 characters for the 32 bytes of SHA-256. The context is finalised here
// and takes no further updates.
QString finish(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context, digest, &size) != 1) throw StateError(QStringLiteral("SHA-256 failed"));
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(size)).toHex());
}

// `buffer` is the caller's, one for all the files of a folder: a buffer
// cleared for each of many small files would cost more than their reading.
void updateWithFile(EVP_MD_CTX* context, const QString& path, std::vector<char>& buffer) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw FileSystemException(FileSystemErrorKind::AccessDenied, QStringLiteral("read for checksum"), path,
                              file.errorString());
  }
  while (true) {
    // 0 means the end of the file and a negative value an error. An error throws, so a half-read
    // file never ends up in a folder checksum.
    const qint64 read = file.read(buffer.data(), static_cast<qint64>(buffer.size()));
    if (read < 0) {
      throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("read for checksum"), path,
                                file.errorString());
    }
    if (read == 0) break;
    update(context, buffer.data(), read);
  }
}

}  // namespace

QString ArchiveIntegrity::computeDirectoryChecksum(const QString& folder) {
  std::vector<std::pair<QString, QString>> files;
  walkFiles(folder, {LinkFollowing::always, {}, {}}, [&files](const QString& relative, const QString& path) {
    // The manifest carries the checksum, so it cannot be part of what is hashed.
    if (relative != kManifestEntry) files.emplace_back(relative, path);
  });
  // The walk's order must not affect the result. The relative path comes first in each pair and so
  // decides the order.
  std::sort(files.begin(), files.end());
  DigestContext context = newDigest();
  std::vector<char> buffer(1024 * 1024);
  for (const auto& [relative, path] : files) {
    update(context.get(), relative);
    updateWithFile(context.get(), path, buffer);
  }
  return finish(context.get());
}

QString ArchiveIntegrity::computeContentChecksum(const PortableArchive& archive) {
  std::vector<const PortableArchiveEntry*> files;
  for (const PortableArchiveEntry& entry : archive.entries()) {
    if (entry.kind == PortableArchiveEntry::Kind::file && entry.name != kManifestEntry) files.push_back(&entry);
  }
  // Entries that share a name keep their archive order, which makes the result repeatable for the
  // same archive.
  std::stable_sort(files.begin(), files.end(),
                   [](const PortableArchiveEntry* a, const PortableArchiveEntry* b) { return a->name < b->name; });
  DigestContext context = newDigest();
  DigestContext attempt = newDigest();
  for (const PortableArchiveEntry* entry : files) {
    // The entry's part goes into a copy first, so an entry that turns out
    // unreadable halfway leaves no trace.
    if (EVP_MD_CTX_copy_ex(attempt.get(), context.get()) != 1) throw StateError(QStringLiteral("SHA-256 failed"));
    update(attempt.get(), entry->name);
    const bool read = archive.stream(*entry, [&attempt](const char* data, std::int64_t size) {
      update(attempt.get(), data, size);
      return true;
    });
    // After a full read the copy becomes the running digest, and the old one is overwritten by the
    // next copy. With entries a, b and c where b fails, the digest covers a and c only.
    if (read) std::swap(context, attempt);
  }
  return finish(context.get());
}

bool ArchiveIntegrity::verify(const PortableArchive& archive) {
  const PortableArchiveEntry* manifestEntry = archive.findFile(kManifestEntry);
  if (manifestEntry == nullptr) return false;
  const std::optional<QByteArray> bytes = archive.read(*manifestEntry, kArchiveManifestLimit);
  if (!bytes) return false;
  Json manifest;
  try {
    manifest = parseJson(*bytes);
  } catch (const FormatException&) {
    // Only text that does not parse ends here; valid JSON of another shape, such as an array,
    // reaches the throw below.
    return false;
  }
  if (!manifest.is_object()) throw FormatException(QStringLiteral("Archive manifest is not a JSON object"));
  const auto checksum = manifest.find("checksum");
  if (checksum == manifest.end() || !checksum->is_string() || checksum->get<std::string>().empty()) return false;
  // The comparison is exact, so a stored checksum in uppercase hex does not match.
  return computeContentChecksum(archive) == toQString(checksum->get<std::string>());
}

}  // namespace zelk
