/*
 * Guards the callback handler with a mutex; a hand-over runs a copy, and with no handler set the
 * URL is dropped.
 */
#include "single_instance.h"

namespace zelk {

void SingleInstance::setCallbackHandler(Handler handler) {
  const std::lock_guard guard(m_handlerLock);
  m_handler = std::move(handler);
}

void SingleInstance::handOver(const std::string& url) {
  Handler handler;
  {
    const std::lock_guard guard(m_handlerLock);
    handler = m_handler;
  }
  if (handler) handler(url);
}

}  // namespace zelk
