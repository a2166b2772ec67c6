/*
 * Uses a named mutex to tell the first process from later ones, and a window message to carry a
 * later one's URL to the first. acquire either creates the receiver window, or finds the existing
 * one and sends it the URL. receiverProc then decodes the data and passes the URL to g_owner, in
 * the thread that created the window.
 */
#include "platform/windows/windows_single_instance.h"

#include "callback_frame.h"

namespace zelk {

namespace {

const wchar_t* const kMutexName = L"Local\\ZelkTalvenor.OAuth.SingleInstance";
const wchar_t* const kReceiverClass = L"ZelkTalvenor.OAuth.Callback";
const wchar_t* const kReceiverTitle = L"Zelk Talvenor Studio OAuth Callback Receiver";
constexpr UINT kHandOverTimeoutMs = 5000;

// Both live until the process ends; the receiver serves the instance that
// created it.
HANDLE g_mutex = nullptr;
HWND g_receiver = nullptr;
// receiverProc is static and has no object of its own, so it reaches the instance through this
// pointer.
WindowsSingleInstance* g_owner = nullptr;

}  // namespace

WindowsSingleInstance::WindowsSingleInstance(HINSTANCE instance) : m_instance(instance) {}

bool WindowsSingleInstance::acquire(const std::string& url, bool& forwarded) {
  forwarded = false;
  g_mutex = ::CreateMutexW(nullptr, TRUE, kMutexName);
  if (g_mutex == nullptr) {
    m_failure = "cannot create the instance lock";
    return false;
  }
  // Must directly follow CreateMutexW: it succeeds for an existing mutex too, and only the last
  // error, which a further call may overwrite, tells the two apart.
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    const HWND receiver = ::FindWindowW(kReceiverClass, kReceiverTitle);
    if (receiver != nullptr && !url.empty()) {
      std::string data = url;
      // The ending zero travels as part of the data: a URL of 40 characters gives a cbData of 41.
      data += '\0';
      COPYDATASTRUCT copy{};
      copy.dwData = kCallbackFrameKind;
      copy.cbData = static_cast<DWORD>(data.size());
      copy.lpData = data.data();
      // The first instance answers once its event loop runs; a hung or
      // still-starting one fails the hand-over instead of blocking forever.
      DWORD_PTR result = 0;
      // Both conditions are needed: the call must return in time, and receiverProc must have
      // answered TRUE.
      forwarded = ::SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                                        SMTO_ABORTIFHUNG, kHandOverTimeoutMs, &result) != 0 &&
                  result != 0;
    }
    m_failure = url.empty() ? "another instance is running" : "the running instance did not take the callback";
    ::CloseHandle(g_mutex);
    g_mutex = nullptr;
    return false;
  }

  WNDCLASSW receiverClass{};
  receiverClass.lpfnWndProc = &WindowsSingleInstance::receiverProc;
  receiverClass.hInstance = m_instance;
  receiverClass.lpszClassName = kReceiverClass;
  ::RegisterClassW(&receiverClass);
  g_owner = this;
  g_receiver = ::CreateWindowExW(0, kReceiverClass, kReceiverTitle, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 m_instance, nullptr);
  if (g_receiver == nullptr) {
    g_owner = nullptr;
    m_failure = "cannot create the callback receiver";
    ::CloseHandle(g_mutex);
    g_mutex = nullptr;
    return false;
  }
  return true;
}

LRESULT CALLBACK WindowsSingleInstance::receiverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_COPYDATA || lparam == 0) return ::DefWindowProcW(window, message, wparam, lparam);
  const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
  if (copy->lpData == nullptr) return TRUE;
  const std::optional<std::string> url = callbackUrlFromFrame(
      static_cast<std::uint32_t>(copy->dwData), std::string_view(static_cast<const char*>(copy->lpData), copy->cbData));
  // `url` is a copy of its own, as the sender's data is valid only while this message is handled.
  // The sender waits until handOver returns.
  if (url && g_owner != nullptr) g_owner->handOver(*url);
  return TRUE;
}

}  // namespace zelk
