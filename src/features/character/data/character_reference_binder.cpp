/*
 * Binds a picture to a character as its reference of one type, replacing earlier ones of that
 * type. The order carries the guarantee: the new file is copied first, the rows are swapped in one
 * transaction, and the replaced files are deleted only after the commit. A failed swap therefore
 * leaves the old rows with their files.
 */
#include "features/character/data/character_reference_binder.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/images/image_files.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/daos/character_dao.h"
#include "database/project/project_database.h"
#include "database/project/tables/character_references.h"
#include "database/sql/fold_gate_pass.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace zelk {

namespace {

// Whether `file` lies directly in `folder`, comparing canonical paths as
// this platform compares them (exactly on Linux).
bool liesDirectlyIn(const QString& file, const QString& canonicalFolder) {
  // Qt gives an empty canonical path for something that does not exist, so without the empty
  // checks two missing places would count as equal.
  if (canonicalFolder.isEmpty()) return false;
  const QString parent = QFileInfo(file).canonicalPath();
  return !parent.isEmpty() && parent == canonicalFolder;
}

}  // namespace

QString CharacterReferenceBinder::imageDirectory() const {
  return paths::join(m_assetsDirectory, QStringLiteral("character_references"));
}

QString CharacterReferenceBinder::extensionOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // "Face.PNG" gives ".png" and "a.tar.gz" gives ".gz"; a name without a dot, or with only a
  // leading one such as ".png", has no extension.
  if (dot <= 0) return {};
  return name.mid(dot).toLower();
}

QString CharacterReferenceBinder::slugOf(const QString& type) {
  static const QRegularExpression kOutside(QStringLiteral("[^a-z0-9]+"));
  // Each run of other characters becomes one underscore: "Side / Left" gives "side_left".
  return type.trimmed().toLower().replace(kOutside, QStringLiteral("_"));
}

QCoro::Task<QString> CharacterReferenceBinder::bind(QString characterId, QString type, QString sourcePath) {
  // The refusals come before the copy, so a rejected request leaves no file behind.
  if (!m_database->characterDao().getCharacter(characterId)) {
    throw StateError(QStringLiteral("Unknown character for reference bind: ") + characterId);
  }
  if (!QFileInfo::exists(sourcePath)) throw StateError(QStringLiteral("Source image does not exist: ") + sourcePath);
  const QString extension = extensionOf(sourcePath);
  if (!isImportableImageExtension(extension)) {
    throw ArgumentError(QStringLiteral("Unsupported image extension: ") + extension);
  }
  const QString folder = imageDirectory();
  // Walked from the package root: a link in the folder's place would take
  // the copy, and the removal of replaced files, out of the package.
  const QString packageRoot = paths::dirName(m_assetsDirectory);
  // For id c1, type "Full Body" and clock value 1700 the name is c1_full_body_1700.png. The time
  // lets the new copy lie beside the one it replaces, which is still in use until the commit.
  const QString target = paths::join(folder, characterId + QLatin1Char('_') + slugOf(type) + QLatin1Char('_') +
                                                 QString::number(m_clock.now().microsecondsSinceEpoch()) + extension);
  co_await copyPictureInside(packageRoot, folder, sourcePath, target);

  // Rows are matched by the trimmed lower-case type, not by the slug: "Face " replaces "face", but
  // "full body" and "full-body" stay separate although their slugs agree.
  const QString wanted = type.trimmed().toLower();
  // Resolved after the copy, because the folder may not have existed before it and would then have
  // no canonical path.
  const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
  QStringList replacedFiles;
  try {
    // Awaited before the transaction opens, so the transaction body never suspends; the pass is
    // held until the try block ends.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*m_database);
    m_database->transaction([&] {
      CharacterDao& dao = m_database->characterDao();
      const std::vector<db::CharacterReferenceRow> existing = dao.getReferences(characterId);
      for (const db::CharacterReferenceRow& row : existing) {
        if (row.type().trimmed().toLower() != wanted) continue;
        dao.removeReference(row.id());
        // Files are only noted here, since a rollback could bring back the rows but not deleted
        // files. A row that points outside the folder loses its row and keeps its file.
        if (liesDirectlyIn(row.filePath(), canonicalFolder)) replacedFiles << row.filePath();
      }
      db::CharacterReferencesCompanion added =
          db::CharacterReferencesCompanion::insert(uuidV4(), characterId, type.trimmed(), target);
      // Counted before the removals: with three rows, one of them replaced, the new row gets 3 and
      // not 2.
      added.priority = static_cast<std::int64_t>(existing.size());
      dao.addReference(added);
    });
  } catch (...) {
    try {
      // No row names the copy once the transaction has failed, so it would otherwise be left as an
      // orphan.
      fs::removeFileInside(packageRoot, target);
    } catch (const std::exception&) {
      // The copy stays behind; the caller learns why the bind failed.
    }
    throw;
  }
  for (const QString& file : replacedFiles) {
    try {
      // The path is rebuilt from the folder and the bare file name instead of taken from the row,
      // so the removal is walked from the package root like the copy.
      fs::removeFileInside(packageRoot, paths::join(folder, QFileInfo(file).fileName()));
    } catch (const std::exception&) {
      // Already gone, or kept by the system: its row is gone either way.
    }
  }
  co_return target;
}

}  // namespace zelk
