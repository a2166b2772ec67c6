#pragma once
// Fixtures for portable archive tests: real projects made by the package
// service, and hand-made ZIP files written by Python's zipfile, whose
// checksum manifest is computed there too, independently of the program.
#include "project_store/project_package/project_package.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace zelk::testing {

struct ToolRun {
  int exitCode = -1;
  QByteArray output;
};

// Runs a program to its end (stdout and stderr merged).
ToolRun runTool(const QString& program, const QStringList& arguments, const QString& workingDirectory = {},
                const QByteArray& input = {});

// A new project with an empty database at the current schema.
ProjectPackage createProject(const QString& projectsRoot, const QString& name);

struct HandMadeEntry {
  QString name;
  QByteArray content;
  // A symbolic link entry whose target is `content`.
  bool link = false;
  bool folder = false;
};

// Writes a ZIP with the entries in this order, followed by
// `zelkproject.archive.json` whose checksum covers them (unless
// `withManifest` is false).
void writeHandMadeArchive(const QString& file, const std::vector<HandMadeEntry>& entries, bool withManifest = true);

// The file entries `manifest/project.json` and `database/project.db` of a
// real project, the start of every hand-made archive.
std::vector<HandMadeEntry> payloadOf(const ProjectPackage& package);

// Package-relative paths of every file below `root`, sorted.
QStringList filesBelow(const QString& root);

}  // namespace zelk::testing
