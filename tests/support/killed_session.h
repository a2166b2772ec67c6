#pragma once
// A session of the app on a project database that ends as a kill leaves it:
// the file, its log and the log's record as they stood after the last
// commit, without the close's fold.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace zelk::testing {

// Opens `file` as the app does, runs each statement as its own commit and
// leaves the files as a kill right after the last commit would (idle folds
// held off). A statement "FOLD" instead folds the whole log as the app's
// quiet pause does, so that the next commit starts it over; "COPY <path>"
// copies the file's bytes to <path> as a backup tool does mid-session;
// "READ <name>" begins a read transaction on a connection of another
// program's kind, "DONE <name>" ends it; "IMMUTABLE <path>" makes the file
// at <path> one that can be neither replaced nor removed (chattr +i).
// `afterClose` runs once the session's connection is closed, before the
// files are put back as the kill left them (to lift what the session met).
// Only regular files are put back.
void runKilledSession(const QString& file, const QStringList& statements,
                      const std::function<void()>& afterClose = {});
// The same session closed as usual.
void runClosedSession(const QString& file, const QStringList& statements);

// Makes `path` immutable (chattr +i) or lifts that; false where chattr
// cannot do it here.
bool setImmutable(const QString& path, bool immutable);

// Replaces the bytes of `target` with those of `source` in place (its
// inode stays), as `cp` over an existing file does.
void copyOverInPlace(const QString& source, const QString& target);

// The bytes of the file at `path`; empty when there is none.
QByteArray bytesOrNothing(const QString& path);

}  // namespace zelk::testing
