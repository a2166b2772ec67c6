/*
 * Checks which files ArchiveSecretPolicy treats as secret and how the exporter applies that. The
 * policy is first tested alone, by path and then by the content of a staging folder; after that,
 * whole packages are exported and the archives listed with unzip. A secret name is left out and
 * the export goes on, whereas secret-looking text makes it fail. The last two tests deal with
 * symbolic links, which are left out and reported in skippedLinks.
 */
#include "archive_fixtures.h"
#include "core/errors.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "features/project_resilience/domain/archive_secret_policy.h"
#include "support/async/blocking_wait.h"
#include "support/temp_folders.h"
#include "support/thrown.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::failureOf;
using testing::writeTextFile;

// Passes bare path strings to isSecretPath; none of these files is created, so the answer has to
// come from the path alone.
TEST(ArchiveSecretPolicyTest, SecretPaths) {
  struct Case {
    const char* path;
    bool secret;
  };
  // The rows come in near pairs that mark the limits of the rule. Case does not matter (.ENV,
  // .PEM), a backslash separates folders like a slash, and a folder such as .SSH or .git makes
  // what lies below it secret. Sample .env files, a public key, a plain ssh folder and the bare
  // name .pem stay allowed.
  const Case cases[] = {
      {".env", true},
      {"assets/.ENV", true},
      {"assets/.env.local", true},
      {"assets/.env.example", false},
      {"assets/.env.sample", false},
      {"assets/.env.template", false},
      {"keys\\id_ed25519", true},
      {"assets/id_rsa.pub", false},
      {"assets/Credentials.YAML", true},
      {"assets/.SSH/config", true},
      {"assets/ssh/config", false},
      {"workspaces/repo/.git/HEAD", true},
      {"assets/server.PEM", true},
      {"assets/.pem", false},
      {"assets/store.kdbx", true},
      {"assets/key.", false},
      {"assets/map.png", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveSecretPolicy::isSecretPath(QString::fromUtf8(c.path)), c.secret) << c.path;
  }
}

TEST(ArchiveSecretPolicyTest, StagingContentThatLooksLikeACredential) {
  // Put together from pieces: 3 + 24 + 1 = 28 characters.
  const QByteArray key = "sk-" + QByteArray(24, 'A') + "9";
  // The key stands at the very end, after the padding, so finding it means reading the whole file.
  // The 1 MiB file is searched to its end and the 3 MiB one is not, which places the size limit
  // somewhere between them.
  const QByteArray threeMegabytes = QByteArray(3 * 1024 * 1024, ' ') + key;
  const QByteArray oneMegabyte = QByteArray(1024 * 1024, ' ') + key;
  struct Case {
    const char* name;
    const char* file;
    QByteArray content;
    QString failure;
  };
  // The two messages tell the rules apart: "secret-like payload" means the text matched, "secret
  // file" means the name did. Both give the path relative to the staging folder. The same key
  // passes in project.db, so the kind of file decides whether its content is searched.
  const Case cases[] = {
      {"key in a text file", "assets/notes.txt", "token " + key,
       "Archive staging contains a secret-like payload: assets/notes.txt"},
      {"key in a csv file", "assets/table.CSV", "a," + key,
       "Archive staging contains a secret-like payload: assets/table.CSV"},
      {"key in a 1 MiB file", "assets/big.md", oneMegabyte,
       "Archive staging contains a secret-like payload: assets/big.md"},
      {"key in a 3 MiB file is not read", "assets/huge.md", threeMegabytes, "<no failure>"},
      {"key in a binary file", "database/project.db", key, "<no failure>"},
      {"prefix inside ordinary words", "assets/plan.txt",
       "The risk-assessmentsummary and task-managementboard are done.", "<no failure>"},
      {"key after a separator", "assets/config.json", "{\"key\":\"" + key + "\"}",
       "Archive staging contains a secret-like payload: assets/config.json"},
      {"secret name", "assets/deploy/credentials.json", "{}",
       "Archive staging contains a secret file: assets/deploy/credentials.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, because a secret file left from an earlier one would make the
    // next case fail too.
    QTemporaryDir staging;
    writeTextFile(staging.path() + "/" + c.file, c.content);
    EXPECT_EQ(failureOf<FormatException>([&] { ArchiveSecretPolicy::assertNoSecrets(staging.path()); }), c.failure);
  }
}

TEST(ArchiveSecretPolicyTest, ExportLeavesSecretFilesOutAndStopsAtSecretText) {
  QTemporaryDir base;
  const ProjectPackage package = testing::createProject(base.path() + "/projects", QStringLiteral("Vault"));
  writeTextFile(package.root() + "/assets/.env", "TOKEN=1");
  writeTextFile(package.root() + "/assets/.aws/credentials", "x");
  writeTextFile(package.root() + "/assets/keep.txt", "harmless");
  // The working folder lies outside the package, and both exports below use it, so what the failed
  // run leaves behind would show there.
  const PortableProjectExporter exporter(base.path() + "/tmp");
  const QString archive = testing::blockingWait(exporter.exportPortable(package));
  const QByteArray listing = testing::runTool("unzip", {"-Z1", archive}).output;
  EXPECT_TRUE(listing.contains("assets/keep.txt"));
  EXPECT_FALSE(listing.contains(".env"));
  EXPECT_FALSE(listing.contains(".aws"));

  // Unlike .env, this file has a harmless name; only its text, "ghp_" and 30 letters, gives it
  // away. It is therefore not skipped but stops the export.
  writeTextFile(package.root() + "/assets/lore/leak.txt", "ghp_" + QByteArray(30, 'b'));
  EXPECT_EQ(failureOf<FormatException>([&] { testing::blockingWait(exporter.exportPortable(package)); }),
            "Archive staging contains a secret-like payload: assets/lore/leak.txt");
  // The earlier archive stays; nothing of the failed run does.
  EXPECT_TRUE(testing::runTool("unzip", {"-Z1", archive}).output.contains("assets/keep.txt"));
  // A single file means that the failed run neither replaced the archive nor left a partial one
  // beside it.
  EXPECT_EQ(QDir(package.exportDirectory()).entryList(QDir::Files).size(), 1);
  EXPECT_TRUE(QDir(base.path() + "/tmp").isEmpty());
}

// Wherever a link leads, out of the package, back into its own folder or to
// another file of the package, it is left out and named.
TEST(ArchiveSecretPolicyTest, ExportLeavesOutEveryLinkAndNamesIt) {
  QTemporaryDir base;
  const ProjectPackage package = testing::createProject(base.path() + "/projects", QStringLiteral("Links"));
  writeTextFile(base.path() + "/outside/private.txt", "outside the package");
  writeTextFile(package.root() + "/assets/images/a.png", "a");
  writeTextFile(package.root() + "/cache/shared.png", "inside the package");
  // The first argument is the target and the second the link. The four links cover a folder and a
  // file outside the package, a folder that contains the link itself, and a file inside the
  // package.
  ASSERT_TRUE(QFile::link(base.path() + "/outside", package.root() + "/assets/outside"));
  ASSERT_TRUE(QFile::link(base.path() + "/outside/private.txt", package.root() + "/assets/private.txt"));
  // Following this link would lead back into assets and on to images/loop again, without end.
  ASSERT_TRUE(QFile::link(package.root() + "/assets", package.root() + "/assets/images/loop"));
  ASSERT_TRUE(QFile::link(package.root() + "/cache/shared.png", package.root() + "/assets/shared.png"));

  const PortableProjectExporter::Exported exported =
      testing::blockingWait(PortableProjectExporter(base.path() + "/tmp").exportPortableWithReport(package));
  QStringList files =
      QString::fromUtf8(testing::runTool("unzip", {"-Z1", exported.archive}).output).split('\n', Qt::SkipEmptyParts);
  // Keeps only files below assets, so the database and the manifests need not be listed here.
  files.removeIf([](const QString& name) { return name.endsWith('/') || !name.startsWith("assets/"); });
  files.sort();
  EXPECT_EQ(files, QStringList({"assets/images/a.png"}));
  // The list is compared as it comes, without sorting, so the exporter has to report the links in
  // this order.
  EXPECT_EQ(exported.skippedLinks,
            QStringList({"assets/images/loop", "assets/outside", "assets/private.txt", "assets/shared.png"}));
}

// An area folder that is itself a link, or a novel folder that is one, is
// passed over like any link leading out: the user's files out there never
// reach the archive, and the export names what it left out.
TEST(ArchiveSecretPolicyTest, ExportLeavesOutLinkedAreaAndNovelFoldersAndNamesThem) {
  QTemporaryDir base;
  const ProjectPackage package = testing::createProject(base.path() + "/projects", QStringLiteral("Linked"));
  writeTextFile(base.path() + "/outside/tax-return.pdf", "private");
  writeTextFile(base.path() + "/outside/notes/plan.txt", "private");
  // A real novel folder next to the linked one shows that the link alone is passed over and not
  // the whole novels area.
  writeTextFile(package.root() + "/workspaces/novels/n0/one.md", "kept");
  // A link cannot be created where a folder already stands, so the real assets folder has to go
  // first.
  ASSERT_TRUE(QDir(package.root() + "/assets").removeRecursively());
  ASSERT_TRUE(QFile::link(base.path() + "/outside", package.root() + "/assets"));
  ASSERT_TRUE(QFile::link(base.path() + "/outside", package.root() + "/workspaces/novels/n1"));

  const PortableProjectExporter::Exported exported =
      testing::blockingWait(PortableProjectExporter(base.path() + "/tmp").exportPortableWithReport(package));
  // Just the link is named, not the files behind it, which the export does not go into.
  EXPECT_EQ(exported.skippedLinks, QStringList({"assets", "workspaces/novels/n1"}));
  const QString listing = QString::fromUtf8(testing::runTool("unzip", {"-l", exported.archive}).output);
  EXPECT_TRUE(listing.contains("workspaces/novels/n0/one.md")) << listing.toStdString();
  // Both links lead to the same outside folder, so these names would turn up whichever of the two
  // had been followed.
  EXPECT_FALSE(listing.contains("tax-return.pdf")) << listing.toStdString();
  EXPECT_FALSE(listing.contains("plan.txt")) << listing.toStdString();
}

}  // namespace
}  // namespace zelk
