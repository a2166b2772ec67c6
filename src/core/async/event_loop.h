#pragma once
#include <functional>

class QObject;

namespace zelk::async {

// Runs `work` on a later turn of the UI thread's event loop, after the
// events already queued. With a context, the call is dropped when the
// context is destroyed first.
void post(std::function<void()> work);
void post(QObject* context, std::function<void()> work);

}  // namespace zelk::async
