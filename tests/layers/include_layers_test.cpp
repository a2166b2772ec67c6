// Includes point down the layers of src/ (docs/architecture.md, "Layers"): a
// file may include its own layer and the layers below it, never one above.
// Every file of src/ must belong to a layer, so a new top-level folder is
// placed in the table before it builds into a hidden cycle.
#include "layers/source_includes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zelk {
namespace {

struct Layer {
  const char* name;
  std::vector<QString> prefixes;
};

// Top to bottom. Where two prefixes match, the longest decides.
const std::vector<Layer>& layers() {
  static const std::vector<Layer> table{
      {"app", {"app/", "main.cpp"}},
      {"features", {"features/"}},
      {"workflow", {"workflow/", "automation/"}},
      {"project store", {"project_store/"}},
      {"database", {"database/"}},
      {"core", {"core/"}},
      {"design system", {"design_system/", "shared/", "l10n/", "host_interface.h", "pch.h"}},
  };
  return table;
}

// The index of the layer holding `path` (relative to src/), 0 the top one.
std::optional<std::size_t> layerOf(const QString& path) {
  std::optional<std::size_t> found;
  qsizetype longest = -1;
  for (std::size_t index = 0; index < layers().size(); ++index) {
    for (const QString& prefix : layers()[index].prefixes) {
      const bool matches = prefix.endsWith(QLatin1Char('/')) ? path.startsWith(prefix) : path == prefix;
      if (matches && prefix.size() > longest) {
        found = index;
        longest = prefix.size();
      }
    }
  }
  return found;
}

// One line per include of a higher layer and per file no layer holds.
QStringList layerFaults(const QString& sourceRoot) {
  QStringList faults;
  std::optional<std::size_t> own;
  const QStringList unreadable = scanSourceIncludes(
      sourceRoot, QString(),
      [&](const QString& path) {
        own = layerOf(path);
        if (!own) faults << path + QStringLiteral(" belongs to no layer");
        return own.has_value();
      },
      [&](const QString& path, int number, const QString& included) {
        // A path of no layer is a file beside the includer or a library.
        const std::optional<std::size_t> target = layerOf(included);
        if (target && *target < *own) {
          faults << QStringLiteral("%1:%2 includes %3 (%4 above %5)")
                        .arg(path)
                        .arg(number)
                        .arg(included, QString::fromUtf8(layers()[*target].name),
                             QString::fromUtf8(layers()[*own].name));
        }
      });
  for (const QString& path : unreadable) faults << path + QStringLiteral(" cannot be read");
  faults.sort();
  return faults;
}

TEST(IncludeLayers, EveryIncludeOfTheAppPointsDown) {
  const QString sourceDir = qEnvironmentVariable("ZELK_SOURCE_DIR");
  ASSERT_FALSE(sourceDir.isEmpty());
  const QString sourceRoot = sourceDir + QStringLiteral("/src");
  ASSERT_TRUE(QFileInfo::exists(sourceRoot + QStringLiteral("/main.cpp")));
  EXPECT_EQ(layerFaults(sourceRoot).join(QLatin1Char('\n')), QString());
}

TEST(IncludeLayers, TheCheckFindsIncludesOfHigherLayersAndFilesOfNoLayer) {
  struct Case {
    const char* file;
    const char* include;
    bool fault;
  };
  const Case cases[] = {
      {"core/platform/a.cpp", "features/x/domain/b.h", true},
      {"features/x/presentation/c.cpp", "app/shell/notice_host.h", true},
      {"database/project/d.cpp", "features/x/data/repository.h", true},
      {"core/platform/e.cpp", "project_store/persistence/project_paths.h", true},
      {"core/security/o.cpp", "database/sql/database.h", true},
      {"design_system/f.cpp", "core/theme/theme_mode.h", true},
      {"workflow/g.h", "database/sql/database.h", false},
      {"features/x/presentation/h.cpp", "features/y/application/service.h", false},
      {"project_store/persistence/i.cpp", "database/project/project_database.h", false},
      {"database/sql/j.cpp", "core/errors.h", false},
      {"shared/widgets/k.cpp", "design_system/zelk_card.h", false},
      {"main.cpp", "app/zelk_talvenor_app.h", false},
      {"app/l.cpp", "m.h", false},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList expected;
  for (const Case& c : cases) {
    const QString path = dir.path() + QLatin1Char('/') + QString::fromUtf8(c.file);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#pragma once\n\n  #  include \"" + QByteArray(c.include) + "\"\n#include <QString>\n");
    if (c.fault) expected << QString::fromUtf8(c.file) + QStringLiteral(":3 includes ") + QString::fromUtf8(c.include);
  }
  QFile stray(dir.path() + QStringLiteral("/plugins/n.cpp"));
  ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/plugins")));
  ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
  expected << QStringLiteral("plugins/n.cpp belongs to no layer");

  QStringList found = layerFaults(dir.path());
  // Compare without the layer names, which the first test prints.
  for (QString& fault : found) fault = fault.section(QStringLiteral(" ("), 0, 0);
  found.sort();
  expected.sort();
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace zelk
