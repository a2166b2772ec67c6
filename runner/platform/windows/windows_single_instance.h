#pragma once
// One running instance per Windows session: a named mutex, and a hidden
// message-only window that takes the hand-over as WM_COPYDATA.
#include "single_instance.h"

#include <windows.h>

namespace zelk {

class WindowsSingleInstance final : public SingleInstance {
 public:
  explicit WindowsSingleInstance(HINSTANCE instance);

  bool acquire(const std::string& url, bool& forwarded) override;
  // The receiver window is served by the one message loop of the thread.
  void startReceiving() override {}
  void stopReceiving() override {}
  std::string failure() const override { return m_failure; }

 private:
  static LRESULT CALLBACK receiverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HINSTANCE m_instance;
  std::string m_failure;
};

}  // namespace zelk
