#pragma once
// An open project with asset rows seeded into its tables, a clock for the
// thumbnail names and a picker the test answers.
#include "core/platform/file_dialogs.h"
#include "core/time/project_clock_provider.h"
#include "support/fake_clock.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_folders.h"
#include "support/thrown.h"
#include "workspace/inspector_fixture.h"

#include <QDir>
#include <QImage>

namespace zelk::testing {

class AssetsProjectTest : public InspectorProjectTest {
 protected:
  AssetsProjectTest() { container = makeContainer(); }

  std::unique_ptr<ProviderContainer> makeContainer(std::vector<ProviderOverride> more = {}) {
    ProjectSessionManager::Setup sessions = setup();
    sessions.registerCommandTypes = registerAppCommandTypes;
    more.push_back(projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())));
    more.push_back(projectSessionManagerProvider.overrideWithValue(std::make_shared<ProjectSessionManager>(sessions)));
    more.push_back(layoutSaveTimerSourceProvider.overrideWithValue(&saveTimers));
    more.push_back(projectClockProvider.overrideWithValue(static_cast<const Clock*>(&pictureClock)));
    more.push_back(fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(dialogs)));
    return std::make_unique<ProviderContainer>(std::move(more));
  }
  // The same project opened again in a container made with `more`.
  void reopenWith(std::vector<ProviderOverride> more) {
    session.reset();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    container = makeContainer(std::move(more));
    session = open(projectId());
  }

  QString thumbnails() const { return package->assetsDirectory() + QStringLiteral("/asset_thumbnails"); }
  QStringList thumbnailFiles() const { return QDir(thumbnails()).entryList(QDir::Files, QDir::Name); }
  // A column of the asset's row as the `sqlite3` shell reads it ("" for null).
  QString stored(const QString& assetId, const QString& column = QStringLiteral("thumbnail_path")) {
    return query(*package, QStringLiteral("SELECT %1 FROM assets WHERE id = '%2';").arg(column, assetId));
  }
  // A small real picture outside the package.
  QString picture(const QString& name, QColor colour = Qt::darkCyan) {
    const QString path = m_root.path() + QLatin1Char('/') + name;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    const QString format = QFileInfo(name).suffix().toLower();
    if (format == QStringLiteral("png") || format == QStringLiteral("jpg")) {
      image.save(path, format.toLatin1().constData());
    } else {
      writeTextFile(path, "not checked beyond the extension");
    }
    return path;
  }

  // 1 January 2025, 00:00:00 UTC and a few microseconds; it stands still
  // unless a test moves it.
  FakeClock pictureClock{DateTime::fromMicrosecondsSinceEpoch(1735689600000007, true)};
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

}  // namespace zelk::testing
