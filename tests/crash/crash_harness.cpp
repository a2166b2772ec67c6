/*
 * Kills an operation at many of its changes and checks that the next start brings the project
 * store to the state before it or after it, or to the one it would have reached had it not failed.
 * The fixture is built in the work folder, and keepAsPristine() has to copy it before the runs,
 * since resetToPristine() rebuilds the work folder from that copy. The operation runs in the child
 * process; the next start and the comparison run in this one. explore() ties these together, while
 * powerCuts(), chooseCuts() and restoreCut() list, thin out and rebuild the trees a power cut
 * would leave.
 */
#include "crash_harness.h"

#include "core/domain/project_model.h"
#include "core/platform/file_system.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/project/tables/project_metadata.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/project_paths.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_manifest_writer.h"
#include "project_store/project_package/project_package_service.h"
#include "support/async/blocking_wait.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <ctime>
#include <iostream>
#include <map>
#include <set>

namespace zelk::testing {

namespace {

// When the next start runs: later than the operation and the fixture, and
// later than the real time the killed child wrote its files (whose age the
// next start may judge), the same for every run of one test program.
DateTime nextStartTime() {
  // Cut to the minute and moved on by an hour: 1000 seconds become 960 + 3600 = 4560. The static
  // keeps the first call's value, so states captured minutes apart share one start time.
  static const std::int64_t seconds = ::time(nullptr) / 60 * 60 + 3600;
  return DateTime::fromSecondsSinceEpoch(seconds, true);
}

struct TraceEntry {
  QString kind;
  QString path;
};

// "12 write /a/b" → {write, /a/b}; other lines ("KILLED", "END ...") give
// nothing.
std::optional<std::pair<long, TraceEntry>> parseTraceLine(const QString& line) {
  const QStringList parts = line.split(QLatin1Char(' '));
  bool numbered = false;
  const long index = parts.value(0).toLong(&numbered);
  if (!numbered || parts.size() < 3) return std::nullopt;
  // A path may hold spaces, so everything after the kind is joined again: "3 write /a b" gives the
  // path "/a b".
  return std::pair{index, TraceEntry{parts[1], parts.mid(2).join(QLatin1Char(' '))}};
}

void removeFilesBelow(const QString& folder) {
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) QFile::remove(it.next());
}

// Runs for every kill point: plain reads and writes through one buffer,
// not a buffer allocated (and poisoned) for each file.
void copyFile(const QString& from, const QString& to) {
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A failed ASSERT leaves only this function: the caller goes on with the next file, though the
  // test is already marked as failed.
  ASSERT_GE(in, 0) << from.toStdString();
  ASSERT_GE(out, 0) << to.toStdString();
  static char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = ::write(out, buffer + written, static_cast<std::size_t>(n - written));
      ASSERT_GT(w, 0) << to.toStdString();
      written += w;
    }
  }
  ::close(in);
  ::close(out);
}

void copyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  const QFileInfoList items =
      QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& item : items) {
    const QString target = to + QLatin1Char('/') + item.fileName();
    // Asked first, because isDir() follows a link and a linked folder would be copied as a real
    // one. The target is read as an absolute path, so a link into the work folder still points
    // there after the trip through the pristine copy.
    if (item.isSymLink()) {
      QFile::link(item.symLinkTarget(), target);
    } else if (item.isDir()) {
      copyTree(item.filePath(), target);
    } else {
      copyFile(item.filePath(), target);
    }
  }
}

bool isSound(const StoreState& state) {
  return std::all_of(state.begin(), state.end(), [](const auto& entry) {
    const bool step =
        entry.first.startsWith(QStringLiteral("@registry")) || entry.first.startsWith(QStringLiteral("@open"));
    return !step || entry.second == QLatin1String("ok");
  });
}

QString listDifferences(const std::vector<StateDifference>& differences, int limit) {
  QStringList lines;
  for (const StateDifference& difference : differences) {
    // Tested before adding, so exactly `limit` differences get no closing line, while 10 with a
    // limit of 8 give 8 lines and "… and 2 more".
    if (static_cast<int>(lines.size()) == limit) {
      lines.push_back(QStringLiteral("… and %1 more").arg(differences.size() - limit));
      break;
    }
    lines.push_back(QStringLiteral("    ") + describeDifference(difference));
  }
  return lines.join(QLatin1Char('\n'));
}

// Every kill point copies the fixture and runs many small file operations,
// which memory-backed storage serves fastest.
QString temporaryBase() {
  struct statvfs shared {};
  // Free blocks times block size must reach 256 << 20 = 268435456 bytes; the cast has the product
  // computed in a wide type. A failed statvfs ends the condition before the fields are read.
  const bool roomy = ::statvfs("/dev/shm", &shared) == 0 &&
                     static_cast<unsigned long long>(shared.f_bavail) * shared.f_frsize >= (256ull << 20);
  return roomy && QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

}  // namespace

CrashHarness::CrashHarness() : m_dir(temporaryBase() + QStringLiteral("/zelk-crash-XXXXXX")) {
  const QString base = QDir(m_dir.path()).canonicalPath();
  // The three folders are siblings: the scratch folder has to lie outside the watched work folder,
  // and the traces and cuts in it survive a reset.
  m_work = base + QStringLiteral("/work");
  m_pristine = base + QStringLiteral("/pristine");
  m_scratch = base + QStringLiteral("/scratch");
  for (const QString& folder : {root(), elsewhere(), m_scratch}) QDir().mkpath(folder);
}

ProjectPackage CrashHarness::createProject(const QString& folder, const QString& name) {
  const ProjectPackageService service(folder, m_clock);
  const ProjectPackage package = blockingWait(service.create(QStringLiteral("About ") + name, name));
  m_projectIds.push_back(package.projectId());
  return package;
}

void CrashHarness::registerProject(const ProjectPackage& package) {
  const ProjectManifest manifest = ProjectManifest::fromJsonText(fs::readFile(package.manifestFile()));
  ProjectRegistryService registry(ProjectPaths::withRoot(root()), m_clock);
  blockingWait(registry.upsert(ProjectModel({.id = manifest.projectId(),
                                             .name = manifest.name(),
                                             .description = manifest.description(),
                                             .createdAt = manifest.createdAt(),
                                             .updatedAt = manifest.updatedAt(),
                                             .lastOpenedAt = manifest.createdAt(),
                                             .localPath = package.root(),
                                             .version = manifest.projectVersion(),
                                             .thumbnailPath = std::nullopt,
                                             .tags = manifest.tags()})));
}

// Puts `tag` into the assets, the workspace, the database and the manifest, so that two payloads
// differ in each of them. After "A" and then "B", a.png has new bytes under its old name, while
// notes-A.txt is gone and notes-B.txt is new.
void CrashHarness::fillPayload(const ProjectPackage& package, const QString& tag) {
  const QByteArray text = tag.toUtf8();
  removeFilesBelow(package.assetsDirectory());
  writeTextFile(package.assetsDirectory() + QStringLiteral("/images/a.png"), "image " + text);
  writeTextFile(package.assetsDirectory() + QStringLiteral("/notes-") + tag + QStringLiteral(".txt"), "notes " + text);
  QDir(package.root() + QStringLiteral("/workspaces")).removeRecursively();
  writeTextFile(package.root() + QStringLiteral("/workspaces/novel/w.json"), R"({"tag":")" + text + R"("})");

  const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
  database->insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(QStringLiteral("note"), tag));
  database->close();

  const ProjectManifest read = ProjectManifest::fromJsonText(fs::readFile(package.manifestFile()));
  ProjectManifestWriter(package).write(ProjectManifest({.projectId = read.projectId(),
                                                        .name = QStringLiteral("Saga ") + tag,
                                                        .description = read.description(),
                                                        .createdAt = read.createdAt(),
                                                        .updatedAt = m_clock.nowUtc(),
                                                        .applicationVersion = read.applicationVersion(),
                                                        .projectVersion = read.projectVersion(),
                                                        .tags = read.tags()}));
}

QString CrashHarness::backUp(const ProjectPackage& package, const QString& type, const QString& note) {
  return blockingWait(ProjectBackupService(m_clock).create(package, type, note));
}

void CrashHarness::keepAsPristine() {
  // Removed first because copyTree() only adds and overwrites: files deleted from the fixture
  // would otherwise live on in the copy. What is changed in the work folder after this call is
  // lost at the next reset.
  QDir(m_pristine).removeRecursively();
  copyTree(m_work, m_pristine);
}

void CrashHarness::resetToPristine() {
  QDir(m_work).removeRecursively();
  copyTree(m_pristine, m_work);
}

ChildRun CrashHarness::runChild(const QStringList& arguments, long killAt) {
  if (!m_child) m_child = std::make_unique<CrashChildRunner>(m_work, m_scratch);
  return m_child->run(arguments, killAt);
}

QStringList CrashHarness::powerCuts(const QStringList& arguments, ChildRun* run) {
  const QString folder = m_scratch + QStringLiteral("/power-cut");
  // A shorter run would otherwise leave higher-numbered cuts of the run before it to be picked up
  // below. The copied bytes go with them, so cuts have to be restored before the next call.
  QDir(folder).removeRecursively();
  resetToPristine();
  const ChildRun uncut = runChild(QStringList{QStringLiteral("--power-cut"), folder} + arguments, 0);
  if (run != nullptr) *run = uncut;
  std::vector<std::pair<int, QString>> numbered;
  for (const QString& name : QDir(folder).entryList(QStringList{QStringLiteral("cut-*.txt")}, QDir::Files)) {
    // "cut-12.txt" loses "cut-" and ".txt" and becomes 12. Sorting by number puts cut 2 before cut
    // 10, which sorting by name would not.
    numbered.emplace_back(name.mid(4).chopped(4).toInt(), folder + QLatin1Char('/') + name);
  }
  std::sort(numbered.begin(), numbered.end());
  QStringList cuts;
  for (const auto& entry : numbered) cuts.push_back(entry.second);
  return cuts;
}

QStringList CrashHarness::restoreCut(const QString& cut) {
  QDir(m_work).removeRecursively();
  QDir().mkpath(m_work);
  QFile file(cut);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << cut.toStdString();
  QStringList claims;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    const QString path = m_work + QLatin1Char('/') + fields.value(1);
    // A folder's line stands before those of its contents, since writeTree() prints it before
    // going down, so the parent of each later path exists.
    if (fields[0] == QLatin1String("D")) {
      QDir().mkpath(path);
    } else if (fields[0] == QLatin1String("L")) {
      QFile::link(fields.value(2), path);
    } else if (fields[0] == QLatin1String("F")) {
      // An empty field stands for a name that was flushed without its bytes: the file comes back
      // empty.
      if (fields.value(2).isEmpty()) {
        QFile made(path);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly)) << path.toStdString();
      } else {
        copyFile(fields[2], path);
      }
    } else if (fields[0] == QLatin1String("C")) {
      claims.push_back(line.mid(2));
    }
  }
  return claims;
}

QStringList CrashHarness::chooseCuts(const QStringList& cuts, int budget) {
  if (budget <= 0 || cuts.size() <= budget) return cuts;
  // A cut's claims are its lines after the tree; their count only grows.
  std::vector<qsizetype> claimCounts;
  for (const QString& cut : cuts) {
    QFile file(cut);
    qsizetype claims = 0;
    if (file.open(QIODevice::ReadOnly)) claims = file.readAll().count("\nC\t");
    claimCounts.push_back(claims);
  }
  std::set<qsizetype> chosen{cuts.size() - 1};
  // A cut whose claim count has just grown is the first that has to hold something newly called
  // saved.
  for (qsizetype i = 1; i < cuts.size(); ++i) {
    if (claimCounts[static_cast<std::size_t>(i)] > claimCounts[static_cast<std::size_t>(i - 1)]) chosen.insert(i);
  }
  // With 21 cuts, a budget of 6 and claims growing at 7 and 13, the set holds 7, 13 and 20, and 3
  // are left: 0, 6 and 13. The set drops the second 13, so five are picked. With more fixed cuts
  // than the budget, `left` is negative and the fixed ones all stay.
  const qsizetype left = budget - static_cast<qsizetype>(chosen.size());
  for (qsizetype i = 0; i < left; ++i) chosen.insert(i * (cuts.size() - 1) / std::max<qsizetype>(left, 1));
  QStringList picked;
  for (const qsizetype i : chosen) picked.push_back(cuts[i]);
  return picked;
}

StoreNames CrashHarness::names() const { return {m_work, m_projectIds}; }

NextStartReport CrashHarness::nextStart() const { return runNextStart(root(), FakeClock(nextStartTime())); }

// The next start works on the work folder itself, so a second call sees what the first one left;
// reset in between to judge the same tree again. It has ended before the capture begins, as its
// report is an argument of the capture.
StoreState CrashHarness::stateAfterNextStart() const {
  const FakeClock clock(nextStartTime());
  return captureStoreState(names(), runNextStart(root(), clock));
}

ChildRun CrashHarness::uncutRun(const CrashPlan& plan) {
  resetToPristine();
  ChildRun run = runChild(plan.arguments, 0);
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.outcome().startsWith(plan.outcome))
      << "the uncut operation ended with " << run.outcome().toStdString();
  return run;
}

EndStates CrashHarness::endStatesOf(const CrashPlan& plan, ChildRun* uncut) {
  EndStates ends;
  resetToPristine();
  // This is the fixture after a next start, not as it was built: killed runs get a next start too,
  // and what that changes by itself must not count as a difference.
  ends.before = stateAfterNextStart();
  const ChildRun run = uncutRun(plan);
  if (uncut != nullptr) *uncut = run;
  ends.after = stateAfterNextStart();
  // These arguments have to end in "done"; explore() then accepts the state they lead to as a
  // third valid end.
  if (!plan.unfailed.isEmpty()) {
    resetToPristine();
    const ChildRun unfailed = runChild(plan.unfailed, 0);
    EXPECT_EQ(unfailed.outcome(), "done") << unfailed.output.toStdString();
    ends.unfailed = stateAfterNextStart();
  }
  const std::vector<StateDifference> change = compareStates(ends.after, ends.before, QRegularExpression());
  EXPECT_TRUE(isSound(ends.before)) << "before: "
                                    << listDifferences(compareStates(ends.before, {}, {}), 40).toStdString();
  EXPECT_TRUE(isSound(ends.after)) << "after: " << listDifferences(compareStates(ends.after, {}, {}), 40).toStdString();
  // If both states were equal without the plan saying so, comparing with them would tell nothing
  // about a half-done operation.
  EXPECT_EQ(!change.empty(), plan.changesState) << listDifferences(change, 12).toStdString();
  return ends;
}

// Runs the operation twice: uncut to number its changes, then from a fresh fixture to be killed
// before the first change that `where` picks. It relies on both runs making the same changes in
// the same order. The crashed store is left without a next start; false means that nothing matched
// or that the child was not killed.
bool CrashHarness::crashAt(const CrashPlan& plan, const std::function<bool(const QString&)>& where) {
  const ChildRun uncut = uncutRun(plan);
  for (const QString& line : uncut.trace) {
    const auto parsed = parseTraceLine(line);
    if (!parsed || !where(describeChange(line))) continue;
    resetToPristine();
    return runChild(plan.arguments, parsed->first).killed;
  }
  return false;
}

// There is no reset here: the operation starts from the store as the next start has just left it,
// like a user trying again. An empty string means success.
QString CrashHarness::againFrom(const CrashPlan& plan, const EndStates& ends) {
  const ChildRun again = runChild(plan.arguments, 0);
  if (!again.outcome().startsWith(plan.outcome)) {
    return QStringLiteral("  run again, the operation ended with ") + again.outcome();
  }
  const std::vector<StateDifference> left = compareStates(stateAfterNextStart(), ends.after, plan.optional);
  if (left.empty()) return {};
  return QStringLiteral("  run again, it differs from the state after the operation in:\n") + listDifferences(left, 8);
}

QString CrashHarness::describeChange(const QString& traceLine) const {
  const auto parsed = parseTraceLine(traceLine);
  if (!parsed) return traceLine;
  return names().normalize(parsed->second.kind + QLatin1Char(' ') + parsed->second.path);
}

std::vector<long> CrashHarness::chooseKillPoints(const QStringList& trace, long changes, int budget) {
  std::vector<long> all;
  // Point k stops the child before change k, so changes + 1 stands for all changes done. 10
  // changes give 11 points, all of them run when the budget is 11 or more.
  for (long k = 1; k <= changes + 1; ++k) all.push_back(k);
  if (static_cast<int>(all.size()) <= budget) return all;

  std::map<long, TraceEntry> entries;
  for (const QString& line : trace) {
    if (const auto parsed = parseTraceLine(line)) entries[parsed->first] = parsed->second;
  }
  // Writes, creations and new folders make things; deletions remove them.
  auto phaseOf = [&](long k) {
    // With changes numbered from 1, points 0 and changes + 1 have no entry and get an empty phase,
    // so the first and the last change differ from a neighbour and count as boundaries.
    const auto it = entries.find(k);
    if (it == entries.end()) return QString();
    const QString& kind = it->second.kind;
    if (kind == QLatin1String("unlink") || kind == QLatin1String("rmdir")) return QStringLiteral("remove");
    if (kind == QLatin1String("rename") || kind == QLatin1String("link")) return kind;
    return QStringLiteral("make");
  };
  auto isWriteTo = [&](long k, const QString& path) {
    const auto it = entries.find(k);
    return it != entries.end() && it->second.kind == QLatin1String("write") && it->second.path == path;
  };
  // Renames and links publish at once; the first and the last change of
  // each run of making or removing begin and end a step (the last removal
  // of a tree is the folder itself), and the last changes finish the
  // operation: those are always run.
  std::vector<long> always;
  std::vector<long> others;
  for (long k = 1; k <= changes; ++k) {
    const QString phase = phaseOf(k);
    const bool boundary = phase != phaseOf(k - 1) || phase != phaseOf(k + 1);
    if (phase == QLatin1String("rename") || phase == QLatin1String("link") || boundary || k > changes - 3) {
      always.push_back(k);
    } else if (!isWriteTo(k - 1, entries[k].path) || !isWriteTo(k + 1, entries[k].path)) {
      // A change between two writes to the same path is left out: of writes 5 to 9 to one file, 6,
      // 7 and 8 go, since stopping there differs only in how much of the file is written.
      others.push_back(k);
    }
  }
  always.push_back(changes + 1);

  auto spread = [](const std::vector<long>& from, int count) {
    std::vector<long> picked;
    if (count <= 0 || from.empty()) return picked;
    if (static_cast<int>(from.size()) <= count) return from;
    // Even steps that keep both ends, rounded to the nearest index: 3 out of 8 give a step of 3.5
    // and the indexes 0, 4 and 7. A single pick takes the first.
    const double step = count == 1 ? 0.0 : static_cast<double>(from.size() - 1) / (count - 1);
    for (int i = 0; i < count; ++i) picked.push_back(from[static_cast<std::size_t>(i * step + 0.5)]);
    return picked;
  };
  // The preferred points take the budget first and are thinned themselves if they exceed it; with
  // 25 of them and a budget of 40, up to 15 of the others fill the rest.
  std::vector<long> chosen = spread(always, budget);
  const std::vector<long> filled = spread(others, budget - static_cast<int>(chosen.size()));
  chosen.insert(chosen.end(), filled.begin(), filled.end());
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return chosen;
}

void CrashHarness::explore(const CrashPlan& plan) {
  ChildRun uncut;
  const EndStates ends = plan.endStates ? *plan.endStates : endStatesOf(plan, &uncut);
  // Plans may share end states worked out earlier, but the trace and the count still have to come
  // from a run of this plan.
  if (plan.endStates) uncut = uncutRun(plan);
  const long changes = uncut.changes();
  ASSERT_GE(changes, 0) << uncut.output.toStdString();

  const std::vector<long> points = chooseKillPoints(uncut.trace, changes, kKillPointBudget);
  // Kill points whose states differ the same way are reported together, in
  // the order of their first point.
  std::map<QString, QStringList> failures;
  std::map<QString, long> firstPoint;
  for (const long k : points) {
    resetToPristine();
    const ChildRun run = runChild(plan.arguments, k);
    QString change = QStringLiteral("after the last change");
    for (qsizetype i = 1; i < run.trace.size(); ++i) {
      if (run.trace[i] == QLatin1String("KILLED")) change = describeChange(run.trace[i - 1]);
    }
    const QString point = QStringLiteral("%1 (%2)").arg(k).arg(change);
    QString failure;
    // A run that ends before reaching its kill point, say by making fewer changes than the uncut
    // one, fails here instead of passing as the state after.
    if (!run.killed) {
      failure =
          QStringLiteral("  the child was not killed there (exit %1): %2").arg(run.exitCode).arg(run.output.right(400));
    } else {
      const StoreState state = stateAfterNextStart();
      std::vector<std::pair<QString, std::vector<StateDifference>>> candidates{
          {QStringLiteral("the state before the operation"), compareStates(state, ends.before, plan.optional)},
          {QStringLiteral("the state after the operation"), compareStates(state, ends.after, plan.optional)}};
      if (ends.unfailed) {
        candidates.emplace_back(QStringLiteral("the state after the operation had it not failed"),
                                compareStates(state, *ends.unfailed, plan.optional));
      }
      // min_element takes the first of equals, so a state that matches both before and after
      // counts as before, and is run again if the plan asks for it. With 3 and 1 differences the
      // report lists only the one from the state after.
      const auto nearest = std::min_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return a.second.size() < b.second.size();
      });
      if (nearest->second.empty()) {
        if (!plan.runsAgain || nearest != candidates.begin()) continue;
        failure = againFrom(plan, ends);
        if (failure.isEmpty()) continue;
      } else {
        failure = QStringLiteral("  differs from ") + nearest->first + QStringLiteral(" in:\n") +
                  listDifferences(nearest->second, 8);
      }
    }
    // The text is the key, so kill points 7 and 9 with the same text share one entry. try_emplace
    // then keeps 7, since the points come in ascending order.
    failures[failure].push_back(point);
    firstPoint.try_emplace(failure, k);
  }

  std::vector<std::pair<long, QString>> ordered;
  int failing = 0;
  for (const auto& [difference, where] : failures) {
    // Counts kill points, not groups: a text shared by 7 and 9 adds 2.
    failing += static_cast<int>(where.size());
    ordered.emplace_back(firstPoint[difference], QStringLiteral("killed before change ") +
                                                     where.join(QStringLiteral(", ")) + QStringLiteral(":\n") +
                                                     difference);
  }
  std::sort(ordered.begin(), ordered.end());
  QStringList report;
  for (const auto& entry : ordered) report.push_back(entry.second);
  std::cout << "[ crash    ] " << plan.arguments.value(0).toStdString() << ": " << changes << " changes, "
            << points.size() << " kill points run, " << failing << " left neither the state before nor after"
            << std::endl;
  if (!report.isEmpty()) {
    ADD_FAILURE() << failing << " of " << points.size() << " kill points of " << changes
                  << " changes end in a state that is neither before nor after the operation\n"
                  << report.join(QStringLiteral("\n")).toStdString();
  }
}

}  // namespace zelk::testing
