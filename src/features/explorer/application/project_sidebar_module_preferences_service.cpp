/*
 * Loads a project's sidebar preferences from its package, or recommends some from the database
 * when no usable file is there, and saves them back. Loading first lets interrupted writes be
 * recovered, then tries the file, and falls through to the recommendation when reading yields
 * nothing. Saving goes through the same recovery service, with the same path and package root, so
 * both sides work on one file.
 */
#include "features/explorer/application/project_sidebar_module_preferences_service.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "database/project/project_database.h"
#include "database/project/tables/props.h"
#include "database/project/tables/stories.h"
#include "database/project/tables/wardrobes.h"
#include "database/project/tables/weapons.h"
#include "features/explorer/application/project_sidebar_module_policy.h"
#include "project_store/persistence/project_recovery_service.h"
#include "project_store/project_package/project_package.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// `root` is the package as `file` was resolved from it, links resolved.
std::optional<ProjectSidebarModulePreferences> readFile(const QString& root, const QString& file) {
  QByteArray bytes;
  try {
    // Exceptions other than the one caught here pass on to the caller of load rather than counting
    // as a missing file.
    bytes = fs::readFile(file, fs::kStateFileMaxBytes);
  } catch (const fs::UnusableFileException&) {
    // Too large to be ours, or not a file at all: kept for the user, unread.
    try {
      // Failing to set the file aside is ignored, because the outcome is the same either way: no
      // stored preferences, and loading goes on.
      fs::setAsideInside(root, file);
    } catch (const FileSystemException&) {
    }
    return std::nullopt;
  }
  // A damaged document counts as no file: the project gets a
  // recommendation until the dialog writes a good one.
  Json json;
  try {
    json = parseJson(bytes);
  } catch (const FormatException&) {
    return std::nullopt;
  }
  // A document that parses but breaks the format's rules also gives none, and so ends in a
  // recommendation like a damaged one.
  return ProjectSidebarModulePreferences::tryFromJson(json);
}

ProjectSidebarModulePreferences recommendFor(ProjectDatabase& database, const QString& projectId) {
  QStringList genres;
  for (const db::Story& story : database.stories().select({.where = db::StoriesTable::projectId.equals(projectId)})) {
    // Stories may repeat a genre without effect, since the policy only turns flags on for each
    // one.
    genres << story.genre();
  }
  // One row each tells; reading every row would grow with the project.
  const bool hasProps = database.props().selectOne({.where = db::PropsTable::projectId.equals(projectId), .limit = 1}).has_value();
  const bool hasWardrobes =
      database.wardrobes().selectOne({.where = db::WardrobesTable::projectId.equals(projectId), .limit = 1}).has_value();
  const bool hasWeapons =
      database.weapons().selectOne({.where = db::WeaponsTable::projectId.equals(projectId), .limit = 1}).has_value();
  return ProjectSidebarModulePolicy::recommend(genres, hasProps, hasWardrobes, hasWeapons);
}

}  // namespace

const ProjectSidebarModulePreferencesService& ProjectSidebarModulePreferencesService::instance() {
  static const ProjectSidebarModulePreferencesService service;
  return service;
}

QString ProjectSidebarModulePreferencesService::fileOf(const ProjectPackage& package) {
  // Both load and save take the path from here, which keeps them on the same file.
  return package.resolve(QStringLiteral("manifest/sidebar_modules.json"));
}

QCoro::Task<ProjectSidebarModulePreferences> ProjectSidebarModulePreferencesService::load(ProjectDatabase& database,
                                                                                          ProjectPackage package,
                                                                                          QString projectId) const {
  const QString file = fileOf(package);
  // Must come before the existence check, so that the check sees the file as recovery leaves it.
  ProjectRecoveryService::instance().recoverIfInterrupted(file, package.root());
  if (fs::exists(file)) {
    const QString root = paths::canonicalize(package.root());
    if (const std::optional<ProjectSidebarModulePreferences> stored = readFile(root, file)) co_return *stored;
  }
  // The recommendation is not written to the package. Until something is saved, each load works it
  // out again, so it follows changes in genres and contents.
  co_return recommendFor(database, projectId);
}

// The package and preferences are taken by value, so the coroutine owns them while it waits for
// the write.
QCoro::Task<void> ProjectSidebarModulePreferencesService::save(ProjectPackage package,
                                                               ProjectSidebarModulePreferences preferences) const {
  const QString file = fileOf(package);
  // The JSON text is UTF-8, so it is decoded as such before being handed over as a QString.
  const QString text = QString::fromUtf8(preferences.toFileText());
  co_await ProjectRecoveryService::instance().atomicWrite(text, file, package.root());
}

}  // namespace zelk
