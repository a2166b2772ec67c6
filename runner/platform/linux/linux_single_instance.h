#pragma once
// One running instance per user on Linux: an flock on a lock file and a
// local socket for the hand-over, both in a folder only the user can enter.
#include "single_instance.h"

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace zelk {

class LinuxSingleInstance final : public SingleInstance {
 public:
  static constexpr int kDefaultHandOverTimeoutMs = 5000;

  // `folder` (and its missing parents) is created with mode 0700.
  explicit LinuxSingleInstance(std::string folder, int handOverTimeoutMs = kDefaultHandOverTimeoutMs);
  ~LinuxSingleInstance() override;

  // `$XDG_RUNTIME_DIR/zelk-talvenor`, else in the user's home:
  // `$XDG_STATE_HOME/zelk-talvenor` or `~/.local/state/zelk-talvenor`.
  static std::string defaultFolder();

  bool acquire(const std::string& url, bool& forwarded) override;
  void startReceiving() override;
  void stopReceiving() override;
  std::string failure() const override { return m_failure; }

  std::string socketPath() const;

 private:
  bool forward(const std::string& url);
  void serve(QLocalSocket* socket);

  std::string m_folder;
  int m_timeoutMs;
  int m_lockFd = -1;
  int m_listenFd = -1;
  std::unique_ptr<QLocalServer> m_server;
  std::string m_failure;
};

}  // namespace zelk
