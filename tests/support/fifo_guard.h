#pragma once
// FIFOs put where the app expects a file, and a guard for code that might
// block on one.
#include <QString>
#include <QStringList>

#include <functional>

namespace zelk::testing {

// Makes a FIFO at `path`, creating its folders; false when it cannot.
bool makeFifo(const QString& path);

// Runs `action` on a thread of its own; if it is still blocked after a long
// while, opens the FIFOs for writing, which lets any blocked open go on, and
// reports the hang. A guard against hanging the run, never a measurement.
bool finishesWithoutBlocking(const std::function<void()>& action, const QStringList& fifos);
// The same with `action` on the calling thread, for an action that waits
// there for work it hands to workers (where the open would block).
bool finishesWithoutBlockingHere(const std::function<void()>& action, const QStringList& fifos);

}  // namespace zelk::testing
