// The folders of features/ include each other in one direction only, so that
// a feature can be read, changed and built without the features that use it.
// The first test prints the folders in that order, lowest first.
#include "layers/source_includes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <set>

namespace zelk {
namespace {

struct FeatureGraph {
  // feature -> included feature -> the include lines that make the edge.
  std::map<QString, std::map<QString, QStringList>> edges;
};

// The feature folder a path of src/ lies in ("features/story/x.h" -> "story").
std::optional<QString> featureOf(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('/'));
  if (parts.size() < 3 || parts[0] != QLatin1String("features")) return std::nullopt;
  return parts[1];
}

FeatureGraph featureGraph(const QString& sourceRoot) {
  FeatureGraph graph;
  std::optional<QString> own;
  scanSourceIncludes(
      sourceRoot, QStringLiteral("features"),
      [&](const QString& path) {
        own = featureOf(path);
        if (own) graph.edges[*own];
        return own.has_value();
      },
      [&](const QString& path, int number, const QString& included) {
        const std::optional<QString> target = featureOf(included);
        if (!target || *target == *own) return;
        graph.edges[*own][*target] << QStringLiteral("%1:%2 includes %3").arg(path).arg(number).arg(included);
      });
  for (auto& [feature, targets] : graph.edges) {
    for (auto& [target, sites] : targets) sites.sort();
  }
  return graph;
}

// One line per include of each cycle found, the cycle's features first.
// Every feature lies on at most one reported cycle.
QStringList featureCycles(const FeatureGraph& graph) {
  QStringList report;
  std::set<QString> reported;
  for (const auto& [start, unused] : graph.edges) {
    if (reported.count(start) != 0) continue;
    // The shortest way back to `start`, by breadth-first search.
    std::map<QString, QString> cameFrom;
    std::deque<QString> queue{start};
    std::optional<QString> last;
    while (!queue.empty() && !last) {
      const QString at = queue.front();
      queue.pop_front();
      const auto out = graph.edges.find(at);
      if (out == graph.edges.end()) continue;
      for (const auto& [next, sites] : out->second) {
        if (next == start) {
          last = at;
          break;
        }
        if (cameFrom.count(next) == 0 && reported.count(next) == 0) {
          cameFrom[next] = at;
          queue.push_back(next);
        }
      }
    }
    if (!last) continue;
    QStringList cycle{start};
    for (QString at = *last; at != start; at = cameFrom[at]) cycle.insert(1, at);
    report << QStringLiteral("cycle: %1 -> %2").arg(cycle.join(QStringLiteral(" -> ")), start);
    for (qsizetype index = 0; index < cycle.size(); ++index) {
      const QString& from = cycle[index];
      const QString& to = cycle[(index + 1) % cycle.size()];
      report << QStringLiteral("  ") + graph.edges.at(from).at(to).front();
      reported.insert(from);
    }
  }
  return report;
}

// The features from those that include no other feature upward: each after
// every feature it includes. Empty when there is a cycle.
QStringList featureOrder(const FeatureGraph& graph) {
  std::map<QString, std::size_t> waitingFor;
  for (const auto& [feature, targets] : graph.edges) waitingFor[feature] = targets.size();
  QStringList order;
  std::set<QString> ready;
  for (const auto& [feature, count] : waitingFor) {
    if (count == 0) ready.insert(feature);
  }
  while (!ready.empty()) {
    const QString next = *ready.begin();
    ready.erase(ready.begin());
    order << next;
    for (const auto& [feature, targets] : graph.edges) {
      if (targets.count(next) != 0 && --waitingFor[feature] == 0) ready.insert(feature);
    }
  }
  if (order.size() != static_cast<qsizetype>(graph.edges.size())) return {};
  return order;
}


// The workspace frame: the shell, its two side panes and the contract it
// shares with the kinds that fill it. Besides itself it may include only
// what every kind has (the project, the asset rows, relations, narrative roles
// and versions); a kind plugs in from the app (app/kinds/), never by the frame
// including the kind's feature. No feature includes the shell: the app builds
// it.
const std::set<QString> kFrame{QStringLiteral("workspace"), QStringLiteral("explorer"), QStringLiteral("inspector"),
                               QStringLiteral("workspace_contract")};
const std::set<QString> kFrameMayInclude{QStringLiteral("assets"), QStringLiteral("narrative"),
                                         QStringLiteral("project_resilience"), QStringLiteral("projects"),
                                         QStringLiteral("relations")};
const QString kShell = QStringLiteral("workspace");

QStringList frameFaults(const FeatureGraph& graph) {
  QStringList faults;
  for (const auto& [feature, targets] : graph.edges) {
    const bool inFrame = kFrame.count(feature) != 0;
    for (const auto& [target, sites] : targets) {
      if (inFrame && kFrame.count(target) == 0 && kFrameMayInclude.count(target) == 0) {
        faults << QStringLiteral("the frame includes the feature %1: %2").arg(target, sites.front());
      } else if (target == kShell) {
        faults << QStringLiteral("%1 includes the workspace shell: %2").arg(feature, sites.front());
      }
    }
  }
  return faults;
}

QString sourceRootOfTree() {
  const QString sourceDir = qEnvironmentVariable("ZELK_SOURCE_DIR");
  return sourceDir.isEmpty() ? QString() : sourceDir + QStringLiteral("/src");
}

TEST(FeatureCycles, TheFeaturesIncludeEachOtherInOneDirection) {
  const QString sourceRoot = sourceRootOfTree();
  ASSERT_TRUE(QFileInfo::exists(sourceRoot + QStringLiteral("/main.cpp")));
  const FeatureGraph graph = featureGraph(sourceRoot);
  ASSERT_GT(graph.edges.size(), 20u);
  EXPECT_EQ(featureCycles(graph).join(QLatin1Char('\n')), QString());
  EXPECT_EQ(frameFaults(graph).join(QLatin1Char('\n')), QString());
  const QStringList order = featureOrder(graph);
  ASSERT_EQ(order.size(), static_cast<qsizetype>(graph.edges.size()));
  std::cout << "Feature folders, each after every feature it includes:\n  "
            << order.join(QStringLiteral("\n  ")).toStdString() << std::endl;
}

// Writes `files` (path under src/ -> the path it includes) into `root`.
void writeSources(const QString& root, const std::vector<std::pair<QString, QString>>& files) {
  for (const auto& [path, included] : files) {
    const QString full = root + QLatin1Char('/') + path;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write("#include <QString>\n#include \"" + included.toUtf8() + "\"\n");
  }
}

TEST(FeatureCycles, TheCheckNamesTheIncludesOfACycleAndOrdersTheRest) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The explorer lists stories and the story reaches back to the explorer
  // through the inspector; the ai feature hangs below the explorer, outside
  // the cycle, and shared/ is no feature.
  writeSources(dir.path(), {
                               {"features/explorer/application/list.cpp", "features/story/data/story.h"},
                               {"features/explorer/application/list.cpp", "shared/widgets/label.h"},
                               {"features/story/data/story.h", "features/inspector/presentation/panel.h"},
                               {"features/inspector/presentation/panel.cpp", "features/explorer/application/list.h"},
                               {"features/inspector/presentation/panel.cpp", "features/inspector/domain/row.h"},
                               {"features/ai/domain/job.h", "core/errors.h"},
                               {"features/explorer/presentation/panel.cpp", "features/ai/domain/job.h"},
                           });
  const FeatureGraph graph = featureGraph(dir.path());
  EXPECT_EQ(featureCycles(graph),
            QStringList({QStringLiteral("cycle: explorer -> story -> inspector -> explorer"),
                         QStringLiteral("  features/explorer/application/list.cpp:2 includes features/story/data/story.h"),
                         QStringLiteral("  features/story/data/story.h:2 includes features/inspector/presentation/panel.h"),
                         QStringLiteral("  features/inspector/presentation/panel.cpp:2 includes "
                                        "features/explorer/application/list.h")}));
  EXPECT_EQ(featureOrder(graph), QStringList());
  // The explorer is frame: it may not name the story, nor the ai feature.
  EXPECT_EQ(frameFaults(graph),
            QStringList({QStringLiteral("the frame includes the feature ai: "
                                        "features/explorer/presentation/panel.cpp:2 includes features/ai/domain/job.h"),
                         QStringLiteral("the frame includes the feature story: "
                                        "features/explorer/application/list.cpp:2 includes features/story/data/story.h")}));

  // Without the include back to the explorer the same folders have an order.
  QFile::remove(dir.path() + QStringLiteral("/features/inspector/presentation/panel.cpp"));
  writeSources(dir.path(), {{"features/inspector/presentation/panel.cpp", "features/inspector/domain/row.h"}});
  const FeatureGraph acyclic = featureGraph(dir.path());
  EXPECT_EQ(featureCycles(acyclic), QStringList());
  writeSources(dir.path(), {{"features/story/data/story.h", "features/workspace/presentation/shell.h"}});
  EXPECT_EQ(frameFaults(featureGraph(dir.path())).filter(QStringLiteral("shell")),
            QStringList({QStringLiteral("story includes the workspace shell: features/story/data/story.h:4 includes "
                                        "features/workspace/presentation/shell.h")}));
  EXPECT_EQ(featureOrder(acyclic), QStringList({QStringLiteral("ai"), QStringLiteral("inspector"),
                                                QStringLiteral("story"), QStringLiteral("explorer")}));
}

}  // namespace
}  // namespace zelk
