#include "callback_channel.h"

namespace zelk {

void CallbackChannel::deliver(const std::string& url) {
  if (url.empty()) return;
  if (m_receiver) {
    m_receiver(url);
  } else {
    m_pending.push_back(url);
  }
}

void CallbackChannel::setReceiver(Receiver receiver) {
  m_receiver = std::move(receiver);
  if (!m_receiver) return;
  // Moved out first: the receiver may deliver again, or replace itself.
  std::vector<std::string> waiting = std::move(m_pending);
  m_pending.clear();
  const Receiver receiverNow = m_receiver;
  for (const std::string& url : waiting) receiverNow(url);
}

}  // namespace zelk
