#pragma once
// The selection memory of one project, kept in its package as
// `cache/selection_memory.json` so that it survives a restart:
//
//   {"version":1,"workspaces":{"<workspace key>":{"character":"<entity id>"}}}
//
// Compact, no final newline, replaced through `<file>.tmp` without a backup
// copy. The file only helps navigation, so neither reading nor writing it
// ever fails its caller. It is small and read once per session; a write
// flushes, so the session's writes (one per selection change) go to a
// worker.
#include "project_store/selection/selection_memory.h"

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectPackage;

QString selectionMemoryFileFor(const ProjectPackage& package);

// What the file holds; an empty memory when it is missing, unreadable, not
// JSON or of another version. Entries of unknown kinds or with a non-text id
// are skipped one by one.
SelectionMemory loadSelectionMemorySnapshotSync(const QString& file);

// Writes the snapshot, grouped by workspace key in the memory's order. A
// failure is one line on the debug output and nothing else.
void persistSelectionMemorySnapshotSync(const QString& file, const SelectionMemory& snapshot);

// The same on a worker, from the UI thread; returns at once. The writes of
// one file run one at a time in the order asked, and a snapshot a newer one
// replaced before its turn is not written, so the file ends as the last
// call left it.
void persistSelectionMemorySnapshot(const QString& file, SelectionMemory snapshot);
// Once every write asked for `file` so far has ended.
QCoro::Task<void> selectionMemoryWritten(QString file);

}  // namespace zelk
