/*
 * Copies a picked picture into the project's assets, points the entity's row at the copy and then
 * removes the picture it replaced. A kind supplies the folder, the error text and the load and
 * save functions, so the import and the card reads share one path for factions and eras. The order
 * matters: checks come first, then the copy, then the row, and the old file goes last, once the
 * row no longer names it.
 */
#include "features/bible/application/bible_image_importer.h"

#include "core/errors.h"
#include "core/images/image_files.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "database/sql/fold_gate_pass.h"
#include "features/bible/data/bible_repositories.h"
#include "features/poster/application/asset_poster_store.h"
#include "project_store/persistence/project_session.h"

#include <QFileInfo>

namespace zelk {

namespace {

QString folderOf(const BibleImageKind& kind, const QString& assetsDirectory) {
  return assetsDirectory + QLatin1Char('/') + kind.folder;
}

}  // namespace

const BibleImageKind& BibleImageKind::faction() {
  // Built on first use and kept until the program ends, which lets importers hold a bare pointer
  // to it.
  static const BibleImageKind kind{
      QStringLiteral("faction_images"), QStringLiteral("Unknown faction for image import: "),
      [](ProjectDatabase& database, const QString& id) -> std::optional<Loaded> {
        const std::optional<FactionModel> faction = FactionRepository(database).get(id);
        if (!faction) return std::nullopt;
        // The closure outlives this call, since the import runs it after the copy. It therefore
        // owns the id but only refers to the database, which the caller must keep alive.
        return Loaded{faction->imagePath, [&database, id](const QString& path) -> std::optional<QString> {
                        const std::optional<FactionModel> current = FactionRepository(database).get(id);
                        if (!current) return std::nullopt;
                        FactionRepository(database).save(current->copyWith(path));
                        // `current` was read before the save, so this is still the previous
                        // picture.
                        return current->imagePath;
                      }};
      }};
  return kind;
}

const BibleImageKind& BibleImageKind::era() {
  static const BibleImageKind kind{
      QStringLiteral("era_images"), QStringLiteral("Unknown era for image import: "),
      [](ProjectDatabase& database, const QString& id) -> std::optional<Loaded> {
        const std::vector<TimelineEraModel> eras = BibleTimelineRepository(database).listErasById(id);
        // The lookup gives a list; an empty one means the id is unknown, otherwise the first entry
        // is used.
        if (eras.empty()) return std::nullopt;
        return Loaded{eras.front().imagePath, [&database, id](const QString& path) -> std::optional<QString> {
                        const std::vector<TimelineEraModel> current = BibleTimelineRepository(database).listErasById(id);
                        if (current.empty()) return std::nullopt;
                        BibleTimelineRepository(database).saveEra(current.front().copyWith(std::nullopt, path));
                        return current.front().imagePath;
                      }};
      }};
  return kind;
}

BibleImageImporter::BibleImageImporter(const BibleImageKind& kind, std::shared_ptr<ProjectSession> session, Micros now)
    : m_kind(&kind), m_session(std::move(session)), m_now(std::move(now)) {}

QString BibleImageImporter::imageDirectory() const {
  return folderOf(*m_kind, m_session->package().assetsDirectory());
}

namespace {

struct BibleImportPlan {
  BibleImageKind::Loaded entity;
  QString folder;
  QString target;
};

// The steps that fail before anything is written.
BibleImportPlan plan(const BibleImageKind& kind, ProjectSession& session, const QString& id, const QString& sourcePath,
                const BibleImageImporter::Micros& now) {
  std::optional<BibleImageKind::Loaded> entity = kind.load(session.database(), id);
  if (!entity) throw StateError(kind.unknownMessage + id);
  if (!fs::exists(sourcePath)) throw StateError(QStringLiteral("Source image does not exist: ") + sourcePath);
  const QString suffix = QFileInfo(sourcePath).suffix();
  // The suffix is the part after the last dot, so "Map.Old.PNG" gives ".png". A name without a
  // suffix gives an empty string, not a lone dot.
  const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
  if (!isImportableImageExtension(extension)) throw ArgumentError(QStringLiteral("Unsupported image extension: ") + extension);

  BibleImportPlan result{std::move(*entity), folderOf(kind, session.package().assetsDirectory()), {}};
  // Ids can come from imported archives: the key becomes one plain name.
  result.target = result.folder + QLatin1Char('/') +
                  unusedPictureName(result.folder, AssetPosterStore::safeName(id), now(), extension);
  // Checks the finished path as well as the cleaned name: a name like "sub/x.png" would make the
  // parent folder one level deeper and stop here, before the copy.
  if (paths::comparisonKey(QFileInfo(result.target).absolutePath()) != paths::comparisonKey(result.folder)) {
    throw ArgumentError(QStringLiteral("Image name leaves its folder: ") + id);
  }
  return result;
}

}  // namespace

// The strings are taken by value because the coroutine can suspend and outlast the caller's own.
QCoro::Task<QString> BibleImageImporter::importFromFile(QString id, QString sourcePath) {
  // Members are read only before the first co_await. From then on the local session pointer keeps
  // the database and package alive, even if the importer is gone.
  const std::shared_ptr<ProjectSession> session = m_session;
  const BibleImageKind& kind = *m_kind;
  const BibleImportPlan steps = plan(kind, *session, id, sourcePath, m_now);
  const QString packageRoot = session->package().root();
  co_await copyPictureInside(packageRoot, steps.folder, sourcePath, steps.target);

  // Ends in one of three states: no value when the row is gone, an empty string when it had no
  // picture, or the path it held.
  std::optional<QString> replaced;
  try {
    // The pass is a named local so that it lives to the end of the block and covers the save.
    // Waiting for it inside the try means a failure there also removes the copy.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    replaced = steps.entity.save(steps.target);
  } catch (...) {
    fs::removeFileInsideQuietly(packageRoot, steps.target);
    throw;
  }
  if (!replaced) {
    // Deleted while the picture was copied.
    fs::removeFileInsideQuietly(packageRoot, steps.target);
    throw StateError(kind.unknownMessage + id);
  }

  if (!replaced->isEmpty()) {
    // Uses the path the save returned, not the one read at the start, because the row may have
    // changed during the copy. A path that cannot be located becomes empty and fails the absolute
    // test below. With the folder "/a/faction_images", "/a/faction_images/x.png" is deleted, while
    // "/a/era_images/x.png" and files in subfolders stay.
    const QString old = session->package().locateStored(*replaced).value_or(QString());
    // Only a picture of this package's own folder is ours to delete.
    if (paths::isAbsolute(old) && paths::comparisonKey(old) != paths::comparisonKey(steps.target) &&
        paths::comparisonKey(QFileInfo(old).absolutePath()) == paths::comparisonKey(steps.folder)) {
      fs::removeFileInsideQuietly(packageRoot, old);
    }
  }
  co_return steps.target;
}

namespace {

// An unknown id, an empty path and a path that cannot be located all give the same empty result.
std::optional<QString> storedPicture(const BibleImageKind& kind, ProjectSession& session, const QString& id) {
  const std::optional<BibleImageKind::Loaded> entity = kind.load(session.database(), id);
  if (!entity || entity->imagePath.isEmpty()) return std::nullopt;
  return session.package().locateStored(entity->imagePath);
}

}  // namespace

// Nothing is awaited here, so the row is read in one go while the session parameter keeps the
// database open.
QCoro::Task<std::optional<QString>> FactionImageCard::read(std::shared_ptr<ProjectSession> session,
                                                           QString factionId) {
  co_return storedPicture(BibleImageKind::faction(), *session, factionId);
}

QCoro::Task<std::optional<QString>> TimelineEraImageCard::read(std::shared_ptr<ProjectSession> session,
                                                               QString eraId) {
  co_return storedPicture(BibleImageKind::era(), *session, eraId);
}

}  // namespace zelk
