#pragma once
// One running instance per user: a later start hands its sign-in callback
// URL to the running one and ends.
#include <functional>
#include <mutex>
#include <string>

namespace zelk {

class SingleInstance {
 public:
  using Handler = std::function<void(const std::string& url)>;

  virtual ~SingleInstance() = default;

  // True when this process is the first instance: it holds the lock from
  // now on. Otherwise `forwarded` tells whether `url` reached the first
  // instance (never when `url` is empty).
  virtual bool acquire(const std::string& url, bool& forwarded) = 0;
  // Serves hand-overs on the application's event loop, once it exists;
  // later starts that came earlier wait until then.
  virtual void startReceiving() = 0;
  virtual void stopReceiving() = 0;
  // Why the last acquire failed, for the message on standard error.
  virtual std::string failure() const = 0;

  void setCallbackHandler(Handler handler);

 protected:
  // Calls the handler outside the lock, so it may replace itself.
  void handOver(const std::string& url);

 private:
  std::mutex m_handlerLock;
  Handler m_handler;
};

// The exit code of a start that did not become the first instance.
inline int secondInstanceExitCode(bool forwarded) { return forwarded ? 0 : 1; }

}  // namespace zelk
