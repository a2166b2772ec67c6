/*
 * Checks the crypto helpers against answers computed elsewhere: published vectors for the digests
 * and key derivation, and the system's sha256sum for a file hashed in pieces. Encodings are
 * checked both ways, while random identifiers can only be checked for their form and for
 * differing. Bad input must raise the error type named in each check. The file test needs
 * sha256sum on the path.
 */
#include "core/crypto/crypto.h"
#include "core/errors.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zelk {
namespace {

TEST(Crypto, DigestsMatchPublishedVectors) {
  EXPECT_EQ(sha256Hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  // RFC 4231, test case 2.
  EXPECT_EQ(toHex(hmacSha256("Jefe", "what do ya want for nothing?")),
            QStringLiteral("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
  // RFC 7914, section 11.
  EXPECT_EQ(toHex(pbkdf2HmacSha256("passwd", "salt", 1, 64)),
            QStringLiteral("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                           "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
  // Zero iterations is refused with an error instead of yielding a key.
  EXPECT_THROW(pbkdf2HmacSha256("p", "s", 0, 32), ArgumentError);
}

TEST(Crypto, StreamedFileHashMatchesSha256sum) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.bin"));
  {
    // The inner scope closes the file, which flushes it before sha256sum and the hash under test
    // read it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + 7) & 0xff);
    // Each 1 MiB block starts with its own number, so a block skipped, repeated or read out of
    // order changes the hash.
    for (int i = 0; i < 20; ++i) {
      block[0] = static_cast<char>(i);
      file.write(block);
    }
    file.write("tail", 4);  // not a multiple of the read size
  }
  QProcess sha256sum;
  sha256sum.start(QStringLiteral("sha256sum"), {path});
  ASSERT_TRUE(sha256sum.waitForFinished(30000));
  const QString expected = QString::fromLatin1(sha256sum.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
  // A tool that failed would print no hash; this stops the test before an empty text is compared.
  ASSERT_EQ(expected.size(), 64);
  EXPECT_EQ(sha256FileHex(path), expected);

  try {
    sha256FileHex(dir.filePath(QStringLiteral("missing")));
    FAIL() << "expected a FileSystemException";
  } catch (const FileSystemException& error) {
    EXPECT_EQ(error.kind(), FileSystemErrorKind::NotFound);
  }
}

TEST(Crypto, EncodingsIdentifiersAndComparison) {
  // These three bytes split into the six-bit values 62, 63, 63, 62, the two digits on which the
  // standard and URL alphabets differ.
  const QByteArray bytes("\xfb\xff\xfe", 3);
  EXPECT_EQ(base64Encode(bytes), QStringLiteral("+//+"));
  EXPECT_EQ(base64UrlEncodeNoPadding(bytes), QStringLiteral("-__-"));
  EXPECT_EQ(base64UrlEncodeNoPadding("ab"), QStringLiteral("YWI"));
  // The decoder takes the URL alphabet, and the next check shows that it accepts missing padding.
  EXPECT_EQ(base64Decode(QStringLiteral("-__-")), bytes);
  EXPECT_EQ(base64Decode(QStringLiteral("YWI")), QByteArray("ab"));
  EXPECT_THROW(base64Decode(QStringLiteral("a*b")), FormatException);

  // The fixed 4 is the version digit, and 8, 9, a or b carries the variant bits.
  static const QRegularExpression v4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  const QString a = uuidV4();
  EXPECT_TRUE(v4.match(a).hasMatch()) << a.toStdString();
  EXPECT_NE(a, uuidV4());
  EXPECT_EQ(secureRandomBytes(32).size(), 32);

  EXPECT_TRUE(constantTimeEquals("secret", "secret"));
  EXPECT_FALSE(constantTimeEquals("secret", "secreT"));
  EXPECT_FALSE(constantTimeEquals("secret", "secret!"));
}

}  // namespace
}  // namespace zelk
