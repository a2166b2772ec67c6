#pragma once
#include <qcoro/qcorotask.h>

namespace zelk::async {

// Resumes on a later turn of the UI thread's event loop, after the events
// already queued: long work in slices lets the UI breathe between two.
QCoro::Task<void> nextTurn();

}  // namespace zelk::async
