#include "features/project_resilience/domain/archive_secret_policy.h"

#include "core/errors.h"
#include "core/security/secret_scanner.h"
#include "features/project_resilience/data/file_tree_walk.h"
#include "core/archive/portable_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace zelk {

namespace {

constexpr qint64 kLargestScannedText = 2 * 1024 * 1024;

const QStringList& secretNames() {
  static const QStringList names = {"id_rsa",  "id_dsa",           "id_ecdsa",     "id_ed25519",       "credentials",
                                    "secrets", "credentials.json", "secrets.json", "credentials.yaml", "secrets.yaml"};
  return names;
}

const QStringList& secretFolders() {
  static const QStringList names = {".aws", ".ssh", ".gcloud", ".kube", ".git"};
  return names;
}

const QStringList& keyStoreExtensions() {
  static const QStringList names = {".pem", ".key", ".p12", ".pfx", ".kdbx", ".keystore", ".jks"};
  return names;
}

const QStringList& textExtensions() {
  static const QStringList names = {".json", ".md", ".txt", ".yaml", ".yml", ".csv", ".xml", ".html"};
  return names;
}

// None for "name", ".name" and "name.".
QString extensionOf(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0 || dot == fileName.size() - 1) return {};
  return fileName.mid(dot).toLower();
}

bool isAsciiWordCharacter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The secret-key prefix "sk-" is also the end of words such as "risk-" and
// "task-"; there it starts no key.
bool continuesAWord(const QString& text, const SecretMatch& match) {
  const QStringView found = QStringView(text).sliced(match.start, match.length);
  return match.start > 0 && found.startsWith(u"sk-") && !found.startsWith(u"sk-ant-") &&
         isAsciiWordCharacter(text[match.start - 1]);
}

bool looksLikeCredential(const QString& text) {
  static const SecretScanner scanner;
  for (const SecretMatch& match : scanner.matches(text)) {
    if (!continuesAWord(text, match)) return true;
  }
  return false;
}

bool isScannedText(const QString& relativePath) {
  const qsizetype dot = relativePath.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && textExtensions().contains(relativePath.mid(dot).toLower());
}

}  // namespace

bool ArchiveSecretPolicy::isSecretPath(const QString& path) {
  const QString normalized = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringView whole(normalized);
  const QString fileName = whole.sliced(whole.lastIndexOf(u'/') + 1).toString().toLower();
  if (fileName == QStringLiteral(".env")) return true;
  if (fileName.startsWith(QStringLiteral(".env.")) && !fileName.endsWith(QStringLiteral(".example")) &&
      !fileName.endsWith(QStringLiteral(".sample")) && !fileName.endsWith(QStringLiteral(".template"))) {
    return true;
  }
  if (secretNames().contains(fileName)) return true;
  // Asked for each entry of a walk with its whole path: a segment is lowered
  // only when it is as long as a secret folder's name, so a deep path costs
  // no copy of each of its segments.
  for (const QStringView segment : whole.tokenize(u'/')) {
    for (const QString& folder : secretFolders()) {
      if (segment.size() == folder.size() && segment.toString().toLower() == folder) return true;
    }
  }
  return keyStoreExtensions().contains(extensionOf(fileName));
}

void ArchiveSecretPolicy::assertNoSecrets(const QString& folder) {
  walkFiles(folder, {LinkFollowing::always, {}, {}}, [](const QString& relative, const QString& path) {
    if (isSecretPath(relative)) {
      throw FormatException(QStringLiteral("Archive staging contains a secret file: ") + relative);
    }
    if (!isScannedText(relative)) return;
    const qint64 size = QFileInfo(path).size();
    if (size < 1 || size > kLargestScannedText) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      throw FileSystemException(FileSystemErrorKind::AccessDenied, QStringLiteral("read for secret scan"), path,
                                file.errorString());
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    if (looksLikeCredential(text)) {
      throw FormatException(QStringLiteral("Archive staging contains a secret-like payload: ") + relative);
    }
  });
}

void ArchiveSecretPolicy::assertArchiveHasNoSecrets(const PortableArchive& archive) {
  for (const PortableArchiveEntry& entry : archive.entries()) {
    if (entry.kind != PortableArchiveEntry::Kind::file || entry.name == QStringLiteral("zelkproject.archive.json")) {
      continue;
    }
    if (isSecretPath(entry.name))
      throw FormatException(QStringLiteral("Archive contains a secret file: ") + entry.name);
  }
}

}  // namespace zelk
