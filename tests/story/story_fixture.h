/*
 * Opens a fresh database file for each test and lets it put rows straight into the tables by SQL,
 * past the services and repository under test, then read one value back as text. The insert
 * helpers go through exec and count goes through text, so all of them act on the one database
 * member. Ids and titles are the caller's, while columns that tests seldom look at get fixed
 * values.
 */
#pragma once
// A project database of project "p1" in a temporary folder, with a fake
// clock and short ways to write and read rows.
#include "database/project/project_database.h"
#include "project_store/project_package/project_package.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk::testing {

class StoryDatabaseTest : public ::testing::Test {
 protected:
  static inline const QString kProject = QStringLiteral("p1");

  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  void exec(const QString& sql, const std::vector<sql::SqlValue>& params = {}) { database.execute(sql, params); }
  // The cast turns a number into its digits, so one string comparison serves for each column type.
  // No row and a NULL both give "<null>".
  QString text(const QString& sql) {
    const auto rows = database.query(QStringLiteral("SELECT CAST((%1) AS TEXT)").arg(sql), {});
    return rows.empty() || rows.front().at(0).isNull() ? QStringLiteral("<null>") : rows.front().at(0).text();
  }
  int count(const QString& table, const QString& where = QStringLiteral("1")) {
    return text(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
  }

  void addStory(const QString& id, const QString& title, const QString& project = kProject) {
    exec(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) VALUES (?, ?, ?, 's', 'g')"),
         {id, project, title});
  }
  void addChapter(const QString& id, const QString& story, const QString& title, int sortOrder = 0) {
    exec(QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
                        "VALUES (?, ?, ?, 1, ?)"),
         {id, story, title, sortOrder});
  }
  void addScene(const QString& id, const QString& story, const QString& chapter, const QString& title,
                int sortOrder = 0) {
    exec(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, sort_order, "
                        "created_at, updated_at) VALUES (?, ?, ?, ?, 1, ?, 0, 0)"),
         {id, story, chapter, title, sortOrder});
  }
  void addBeat(const QString& id, const QString& scene, const QString& content, int sortOrder = 0,
               const QString& type = QStringLiteral("action")) {
    exec(QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) VALUES (?, ?, ?, ?, ?)"),
         {id, scene, type, content, sortOrder});
  }

  // Built in this order and destroyed in reverse: the folder is there before the database opens
  // its file, and goes only after the database.
  QTemporaryDir dir;
  FakeClock clock;
  ProjectDatabase database{dir.path() + QStringLiteral("/project.db")};
};

}  // namespace zelk::testing
