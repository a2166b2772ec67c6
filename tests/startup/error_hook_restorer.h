#pragma once
#include "core/diagnostics/error_hooks.h"

namespace zelk::testing {

// Puts back the process-wide error hooks that a test replaced, e.g. by
// running the start-up, whose crash hooks would otherwise outlive the test
// and its clock.
class ErrorHookRestorer {
 public:
  ErrorHookRestorer() : m_toolkit(setToolkitErrorHook({})), m_platform(setPlatformErrorHook({})) {
    setToolkitErrorHook(m_toolkit);
    setPlatformErrorHook(m_platform);
  }
  ErrorHookRestorer(const ErrorHookRestorer&) = delete;
  ErrorHookRestorer& operator=(const ErrorHookRestorer&) = delete;
  ~ErrorHookRestorer() {
    setToolkitErrorHook(m_toolkit);
    setPlatformErrorHook(m_platform);
  }

 private:
  ErrorHook m_toolkit;
  ErrorHook m_platform;
};

}  // namespace zelk::testing
