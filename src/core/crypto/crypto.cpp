/*
 * Wraps OpenSSL and Qt for random bytes, digests, key derivation and text encodings. Binary
 * results travel as QByteArray, and toHex or the Base64 functions turn them into text. sha256Hex
 * and sha256FileHex both end in toHex, so the same content gives the same text from memory or from
 * disk. The functions keep no state of their own between calls.
 */
#include "core/crypto/crypto.h"

#include "core/errors.h"

#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

QString uuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QByteArray secureRandomBytes(int count) {
  if (count < 0) throw ArgumentError(QStringLiteral("count must not be negative"));
  QByteArray bytes(count, Qt::Uninitialized);
  // A count of zero skips the generator and returns an empty array. RAND_bytes signals success
  // with 1 alone, so any other result throws before the uninitialised buffer can leave the
  // function.
  if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
    throw StateError(QStringLiteral("the secure random source failed"));
  }
  return bytes;
}

QByteArray sha256(const QByteArray& data) {
  QByteArray digest(32, Qt::Uninitialized);
  unsigned int length = 0;
  EVP_Digest(data.constData(), static_cast<size_t>(data.size()), reinterpret_cast<unsigned char*>(digest.data()),
             &length, EVP_sha256(), nullptr);
  return digest;
}

QString sha256Hex(const QByteArray& data) { return toHex(sha256(data)); }

QString sha256FileHex(const QString& path) {
  const QByteArray nativePath = QFile::encodeName(path);
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe, so the file
  // type check below is reached.
  const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot open file"), path);
  // A pipe or device in a file's place would be read without end.
  struct stat info {};
  // Asks the open descriptor, not the path, so the file tested is the one that is read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Not a regular file"), path, QString());
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
  // Large reads keep the per-call cost small next to the hashing itself.
  constexpr size_t kChunk = 1 << 20;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kChunk);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data arrived, so nothing was hashed and the read
      // is repeated.
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      throw FileSystemException::fromErrno(error, QStringLiteral("Cannot read file"), path);
    }
    EVP_DigestUpdate(context.get(), buffer.get(), static_cast<size_t>(n));
  }
  ::close(fd);
  QByteArray digest(32, Qt::Uninitialized);
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length);
  return toHex(digest);
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& message) {
  QByteArray mac(32, Qt::Uninitialized);
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()),
       reinterpret_cast<unsigned char*>(mac.data()), &length);
  return mac;
}

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength) {
  if (iterations < 1) throw ArgumentError(QStringLiteral("iterations must be at least 1"));
  if (keyLength < 1) throw ArgumentError(QStringLiteral("keyLength must be at least 1"));
  // keyLength is in bytes and need not match the 32-byte hash: PBKDF2 joins blocks, so a 48-byte
  // key takes two of them, the second cut to 16 bytes.
  QByteArray key(keyLength, Qt::Uninitialized);
  if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), keyLength, reinterpret_cast<unsigned char*>(key.data())) != 1) {
    throw StateError(QStringLiteral("key derivation failed"));
  }
  return key;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
  // CRYPTO_memcmp takes a single length, so inputs of unequal size are settled here at once.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

QString toHex(const QByteArray& data) { return QString::fromLatin1(data.toHex()); }

QString base64Encode(const QByteArray& data) { return QString::fromLatin1(data.toBase64()); }

QString base64UrlEncodeNoPadding(const QByteArray& data) {
  // A 32-byte digest gives 43 characters here, against 44 with padding.
  return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray base64Decode(const QString& text) {
  QByteArray input = text.toLatin1();
  // One '-' or '_' selects the URL alphabet for the whole text, where '+' and '/' then count as
  // errors. Text with none of the four decodes the same either way.
  const bool url = input.contains('-') || input.contains('_');
  auto result = QByteArray::fromBase64Encoding(
      input, (url ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) |
                 QByteArray::AbortOnBase64DecodingErrors);
  if (!result) throw FormatException(QStringLiteral("Invalid base64 text"));
  return *result;
}

}  // namespace zelk
