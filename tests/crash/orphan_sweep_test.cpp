// What killed operations leave in the package's own working folders goes
// when the project next opens: a character folder whose rows a delete
// committed, thumbnails nothing names, the copy of a poster import cut short
// that no document names (a picture put in by hand stays), an asset's empty
// folder tree whose rows never committed, and a portable export's temporary
// archive. Everything an owner still names, everything outside those
// folders and everything behind a link stays.
#include "crash_harness.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/project/tables/assets.h"
#include "features/poster/application/asset_poster_store.h"
#include "next_start.h"
#include "support/async/blocking_wait.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

// Three weapon folders that differ in one point each: the first has neither a row nor a file, the
// second has a row in assets, the third has no row but holds a file. Only the first may go.
const QString kGoneWeapon = QStringLiteral("0b6f3c58-2a0c-4c55-9f7e-1a1c2b3d4e5f");
const QString kKeptWeapon = QStringLiteral("1c7a4d69-3b1d-4d66-8a8f-2b2d3c4e5f60");
const QString kWeaponWithAFile = QStringLiteral("2d8b5e7a-4c2e-4e77-9b90-3c3e4d5f6071");

// Every file and folder below `root`, relative, sorted; links shown as such.
QStringList treeOf(const QString& root) {
  QStringList entries;
  // Hidden and System make stray dot files and broken links show up too. Subdirectories without
  // FollowSymlinks lists a link but does not descend into it.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    // Cuts off the root and the slash after it, so `root` must not end in one: "/p/assets/audio"
    // below "/p/assets" becomes "audio/". The link test comes first because isDir() is also true
    // for a link to a folder.
    entries << path.mid(root.size() + 1) + (info.isSymLink() ? QStringLiteral(" -> link") : info.isDir() ? "/" : "");
  }
  entries.sort();
  return entries;
}

TEST(OrphanSweepTest, WhatKilledOperationsLeftGoesAtTheNextOpenAndWhatIsOwnedStays) {
  CrashHarness h;
  const ProjectPackage package = h.createProject(h.root(), QStringLiteral("Saga"));
  h.registerProject(package);
  const QString assets = package.assetsDirectory();
  {
    // The rows are written and the database closed in this block, before the next start opens the
    // same file.
    const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
    const DateTime now = h.clock().nowUtc();
    const auto asset = [&](const QString& id, const QString& type) {
      database->insert(db::AssetsCompanion::insert(id, package.projectId(), id, type, now, now));
    };
    asset(QStringLiteral("c-kept"), QStringLiteral("character"));
    database->execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES (?, ?, ?)"),
                      {QStringLiteral("c-kept"), package.projectId(), QStringLiteral("Kept")});
    // A character of an imported novel has its character row only.
    database->execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES (?, ?, ?)"),
                      {QStringLiteral("c-novel"), package.projectId(), QStringLiteral("From a novel")});
    asset(QStringLiteral("a1"), QStringLiteral("prop"));
    // Makes a1_1.png the one thumbnail a row names, by its absolute path; a1_2.png, written below,
    // is named by none.
    database->execute(QStringLiteral("UPDATE assets SET thumbnail_path = ? WHERE id = 'a1'"),
                      {assets + QStringLiteral("/asset_thumbnails/a1_1.png")});
    asset(kKeptWeapon, QStringLiteral("weapon"));
    database->close();
  }
  // Stands for the user's own folder. Links in the assets lead here, and its content is checked at
  // the end.
  QTemporaryDir outside;
  writeTextFile(outside.path() + QStringLiteral("/holiday.jpg"), "the user's");
  const auto file = [&](const QString& path, const QByteArray& text = "x") { writeTextFile(assets + '/' + path, text); };
  file(QStringLiteral("characters/c-kept/portrait.png"));
  file(QStringLiteral("characters/c-novel/portrait.png"));
  // "c-gone" has a row in neither assets nor characters, so its whole folder goes, nested files
  // included.
  file(QStringLiteral("characters/c-gone/portrait.png"));
  file(QStringLiteral("characters/c-gone/modes/base/front.png"));
  // A plain file directly among the character folders belongs to no character and stays.
  file(QStringLiteral("characters/loose.txt"));
  // No row names "c-link" either, just like "c-gone"; being a link is what keeps it.
  ASSERT_TRUE(QFile::link(outside.path(), assets + QStringLiteral("/characters/c-link")));
  file(QStringLiteral("asset_thumbnails/a1_1.png"));
  file(QStringLiteral("asset_thumbnails/a1_2.png"));
  ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/holiday.jpg"),
                          assets + QStringLiteral("/asset_thumbnails/linked.jpg")));
  // The document names s_1.png only. s_2.png and notes.txt stand for files put in by hand and must
  // stay, though s_2.png is named much like a copy.
  file(QStringLiteral("asset_posters/a1/poster.json"), R"({"version":1,"fields":{},"images":{"s":"s_1.png"}})");
  file(QStringLiteral("asset_posters/a1/s_1.png"));
  file(QStringLiteral("asset_posters/a1/s_2.png"));
  file(QStringLiteral("asset_posters/a1/notes.txt"));
  // A document that cannot be parsed does not tell which pictures it names, so s_3.png must stay
  // beside it.
  file(QStringLiteral("asset_posters/damaged/poster.json"), "{oops");
  file(QStringLiteral("asset_posters/damaged/s_3.png"));
  // An import whose document write failed after its copy, as a kill there
  // leaves it.
  {
    // The fixed time makes the copy's name known beforehand: slot "s" and this number give
    // s_1700000000000000.png.
    AssetPosterStore store(assets, [] { return std::int64_t(1700000000000000); });
    const QString temporary = assets + QStringLiteral("/asset_posters/a1/poster.json.tmp");
    // A folder standing where the document's temporary file belongs makes that write fail, after
    // the picture has been copied.
    ASSERT_TRUE(QDir().mkpath(temporary));
    QTemporaryDir picked;
    writeTextFile(picked.path() + QStringLiteral("/picked.png"), "picked");
    EXPECT_THROW(blockingWait(store.importImage(QStringLiteral("a1"), QStringLiteral("s"),
                                                picked.path() + QStringLiteral("/picked.png"))),
                 FileSystemException);
    // The obstacle must go again, or it would stand in the tree compared below.
    ASSERT_TRUE(QDir(temporary).removeRecursively());
    // The tree expected at the end lacks this copy, so without this check the test would also pass
    // if the import had never left one.
    ASSERT_TRUE(QFile::exists(assets + QStringLiteral("/asset_posters/a1/s_1700000000000000.png")));
  }
  QDir().mkpath(assets + QStringLiteral("/weapons/") + kGoneWeapon + QStringLiteral("/references/closeup"));
  // The same kind of empty tree as the one before, kept because its id has a row.
  QDir().mkpath(assets + QStringLiteral("/weapons/") + kKeptWeapon + QStringLiteral("/references"));
  file(QStringLiteral("weapons/") + kWeaponWithAFile + QStringLiteral("/references/sketch.png"));
  // Export names start with the project id. The two temporary names built on this one go, while
  // the finished archive and "mine.zelkproject.tmp", which starts differently, stay.
  const QString archive = package.exportDirectory() + '/' + package.projectId() + QStringLiteral(".zelkproject");
  writeTextFile(archive, "a finished export");
  writeTextFile(archive + QStringLiteral(".tmp"), "killed while checked");
  writeTextFile(archive + QStringLiteral(".tmp.Ab12Cd"), "killed while zipped");
  writeTextFile(package.exportDirectory() + QStringLiteral("/mine.zelkproject.tmp"), "not this project's name");

  const NextStartReport report = runNextStart(h.root(), h.clock());
  // at() throws if the project was never reached, so a registry that failed to load cannot pass
  // unnoticed.
  EXPECT_EQ(report.at(QStringLiteral("open ") + package.projectId()), QStringLiteral("ok"));

  // Comparing the whole tree catches both a leftover and a file taken wrongly. The list has to be
  // in the sorted order treeOf gives. Folders such as "audio/" and "video/", which the test does
  // not fill, show that empty folders elsewhere are left alone.
  EXPECT_EQ(treeOf(assets), (QStringList{
                                "asset_posters/",
                                "asset_posters/a1/",
                                "asset_posters/a1/notes.txt",
                                "asset_posters/a1/poster.json",
                                "asset_posters/a1/s_1.png",
                                "asset_posters/a1/s_2.png",
                                "asset_posters/damaged/",
                                "asset_posters/damaged/poster.json",
                                "asset_posters/damaged/s_3.png",
                                "asset_thumbnails/",
                                "asset_thumbnails/a1_1.png",
                                "asset_thumbnails/linked.jpg -> link",
                                "attachments/",
                                "audio/",
                                "characters/",
                                "characters/c-kept/",
                                "characters/c-kept/portrait.png",
                                "characters/c-link -> link",
                                "characters/c-novel/",
                                "characters/c-novel/portrait.png",
                                "characters/loose.txt",
                                "generated/",
                                "images/",
                                "references/",
                                "video/",
                                "weapons/",
                                "weapons/" + kKeptWeapon + "/",
                                "weapons/" + kKeptWeapon + "/references/",
                                "weapons/" + kWeaponWithAFile + "/",
                                "weapons/" + kWeaponWithAFile + "/references/",
                                "weapons/" + kWeaponWithAFile + "/references/sketch.png",
                            }))
      << treeOf(assets).join('\n').toStdString();
  EXPECT_EQ(QDir(package.exportDirectory()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{package.projectId() + ".zelkproject", "mine.zelkproject.tmp"}));
  // treeOf stops at links, so a deletion that went through "c-link" would not show in the assets
  // tree; it would show here.
  EXPECT_EQ(treeOf(outside.path()), QStringList{"holiday.jpg"});
  EXPECT_EQ(readTextFile(outside.path() + QStringLiteral("/holiday.jpg")), QByteArray("the user's"));
}

}  // namespace
}  // namespace zelk::testing
