#pragma once
// The way sign-in callback URLs reach the app. URLs that arrive before the
// app installs its receiver wait here, in order, and are handed over when it
// does.
#include <functional>
#include <string>
#include <vector>

namespace zelk {

class CallbackChannel {
 public:
  using Receiver = std::function<void(const std::string& url)>;

  // Empty URLs are dropped.
  void deliver(const std::string& url);
  // Hands every waiting URL to `receiver`, oldest first; an empty receiver
  // makes later URLs wait again.
  void setReceiver(Receiver receiver);

  bool isOpen() const { return static_cast<bool>(m_receiver); }
  const std::vector<std::string>& pending() const { return m_pending; }

 private:
  Receiver m_receiver;
  std::vector<std::string> m_pending;
};

}  // namespace zelk
