#pragma once
// Identifiers, random bytes, digests and encodings used across the program.
#include <QByteArray>
#include <QString>

namespace zelk {

// A random version-4 UUID in its lower-case 36-character form.
QString uuidV4();
// Cryptographically secure random bytes; throws StateError if the source fails.
QByteArray secureRandomBytes(int count);

// Lower-case hexadecimal SHA-256 of the bytes.
QString sha256Hex(const QByteArray& data);
// SHA-256 of a file read as a stream, never whole in memory; throws
// FileSystemException when the file cannot be read.
QString sha256FileHex(const QString& path);
QByteArray sha256(const QByteArray& data);

QByteArray hmacSha256(const QByteArray& key, const QByteArray& message);
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength);

// Compares in time that does not depend on where the inputs differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

QString toHex(const QByteArray& data);
QString base64Encode(const QByteArray& data);
// Base64-URL alphabet without "=" padding.
QString base64UrlEncodeNoPadding(const QByteArray& data);
// Accepts either alphabet, with or without padding; throws FormatException.
QByteArray base64Decode(const QString& text);

}  // namespace zelk
