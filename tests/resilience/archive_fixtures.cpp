/*
 * Makes the inputs of the archive tests and reads back what an import left on disk. Real projects
 * come from the package service, while archives are written by a Python script that runTool starts
 * and feeds with a JSON description. payloadOf joins the two by turning a real project into
 * entries for writeHandMadeArchive, and filesBelow lists a resulting package in a form that can be
 * compared.
 */
#include "archive_fixtures.h"

#include "core/platform/file_system.h"
#include "project_store/project_package/project_package_service.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/python.h"
#include "support/temp_folders.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk::testing {

ToolRun runTool(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                const QByteArray& input) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
  process.start(program, arguments);
  // A program that cannot start gives the default ToolRun: exit code -1 and no output.
  if (!process.waitForStarted()) return {};
  process.write(input);
  // Closing the channel gives the program its end of input; the ZIP script reads stdin to the end
  // and would otherwise wait forever.
  process.closeWriteChannel();
  process.waitForFinished(-1);
  // exitCode() means nothing after a crash, so a crash is reported as -1.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

ProjectPackage createProject(const QString& projectsRoot, const QString& name) {
  static const FakeClock clock;
  // The service is a temporary that lives until the end of this expression, so the wait has to
  // stay inside it.
  return blockingWait(ProjectPackageService(projectsRoot, clock).create(QStringLiteral("About ") + name, name));
}

namespace {

// The high 16 bits of external_attr hold the Unix mode, which is what marks an entry as link,
// folder or file. Only regular files enter the checksum, name first and then content. Names sort
// by UTF-16 code units, so a character above U+FFFF, starting at D800, comes before U+FF01.
const char* kZipWriter = R"PY(
import hashlib, json, sys, zipfile, stat
spec = json.load(sys.stdin)
files = {}
with zipfile.ZipFile(spec["file"], "w", zipfile.ZIP_STORED) as archive:
    for entry in spec["entries"]:
        with open(entry["source"], "rb") as part:
            data = part.read()
        info = zipfile.ZipInfo(entry["name"])
        if entry["link"]:
            info.create_system = 3
            info.external_attr = (stat.S_IFLNK | 0o777) << 16
        elif entry["folder"]:
            info.create_system = 3
            info.external_attr = (stat.S_IFDIR | 0o755) << 16
        else:
            info.create_system = 3
            info.external_attr = (stat.S_IFREG | 0o644) << 16
            files[entry["name"]] = data
        archive.writestr(info, data)
    if spec["manifest"]:
        digest = hashlib.sha256()
        for name in sorted(files, key=lambda n: n.encode("utf-16-be")):
            digest.update(name.encode("utf-8"))
            digest.update(files[name])
        manifest = {"format": "zelkproject-archive", "version": 1, "projectId": "hand-made",
                    "sourceSchemaVersion": 16, "checksum": digest.hexdigest()}
        archive.writestr("zelkproject.archive.json", json.dumps(manifest, separators=(",", ":")))
)PY";

}  // namespace

void writeHandMadeArchive(const QString& file, const std::vector<HandMadeEntry>& entries, bool withManifest) {
  // Contents go through files: large ones are slow through a pipe.
  QTemporaryDir parts;
  int part = 0;
  QByteArray spec = "{\"file\":" + QByteArray("\"") + file.toUtf8() +
                    "\",\"manifest\":" + (withManifest ? "true" : "false") + ",\"entries\":[";
  bool first = true;
  for (const HandMadeEntry& entry : entries) {
    if (!first) spec += ",";
    first = false;
    QByteArray name = entry.name.toUtf8();
    // Backslashes go first; otherwise those added in front of quotes would be doubled too.
    name.replace("\\", "\\\\").replace("\"", "\\\"");
    // Numbered names keep entry names such as "assets/../../evil.txt" away from the real file
    // system. Links and folders get a file as well, because the script opens a source for every
    // entry.
    const QString source = parts.filePath(QString::number(part++));
    writeTextFile(source, entry.content);
    spec += "{\"name\":\"" + name + "\",\"source\":\"" + source.toUtf8() +
            "\",\"link\":" + (entry.link ? "true" : "false") + ",\"folder\":" + (entry.folder ? "true" : "false") + "}";
  }
  spec += "]}";
  const ToolRun run =
      runTool(pythonInterpreter(), {QStringLiteral("-c"), QString::fromUtf8(kZipWriter)}, {}, spec);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// The manifest comes first, and tests rely on that when they take element 0 alone.
std::vector<HandMadeEntry> payloadOf(const ProjectPackage& package) {
  return {{QStringLiteral("manifest/project.json"), fs::readFile(package.manifestFile())},
          {QStringLiteral("database/project.db"), fs::readFile(package.databaseFile())}};
}

QStringList filesBelow(const QString& root) {
  QStringList files;
  // Hidden and System make dot files and broken links show up too, so leftovers of that kind are
  // listed.
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next().mid(root.size() + 1);
  // QDirIterator promises no order, so the list is sorted before tests compare it.
  files.sort();
  return files;
}

}  // namespace zelk::testing
