#include "core/async/launch_action.h"

#include "core/diagnostics/error_hooks.h"
#include "core/errors.h"
#include "design_system/notice_host.h"

namespace zelk::async {

QString failureMessage(const std::exception_ptr& error) { return userErrorText(error); }

namespace {

// A read cut short because its project closed has nothing to tell: the user
// left what it was reading for.
bool isAbandonedRead(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const DatabaseClosedException& closed) {
    return closed.whileReading();
  } catch (...) {
    return false;
  }
}

}  // namespace

void reportActionFailure(QWidget* anchor, QWidget* window, const QString& action, std::exception_ptr error) noexcept {
  if (isAbandonedRead(error)) return;
  try {
    NoticeHost* host = anchor != nullptr ? NoticeHost::of(anchor) : nullptr;
    if (host == nullptr && window != nullptr) host = NoticeHost::of(window);
    if (host != nullptr) host->show(action + QStringLiteral(" failed: ") + failureMessage(error));
  } catch (...) {
    // The hook below still hears of the failure.
  }
  reportUnhandledError(std::move(error));
}

}  // namespace zelk::async
