#pragma once
// A broadcast stream of events to any number of listeners. A synchronous
// stream calls its listeners inside `add`; an asynchronous one delivers each
// event on a later turn of the event loop, in order. A listener that throws
// is reported to the unhandled-error hook and the others still run.
#include "core/async/event_loop.h"
#include "core/async/launch.h"
#include "core/errors.h"

#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <vector>

namespace zelk {

enum class StreamDelivery { synchronous, asynchronous };

// Ends a listener's subscription when cancelled or destroyed.
class [[nodiscard]] StreamSubscription {
 public:
  StreamSubscription() = default;
  explicit StreamSubscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
  StreamSubscription(StreamSubscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
  StreamSubscription& operator=(StreamSubscription&& other) noexcept {
    if (this != &other) {
      cancel();
      m_cancel = std::exchange(other.m_cancel, {});
    }
    return *this;
  }
  ~StreamSubscription() { cancel(); }

  void cancel() {
    if (auto cancelNow = std::exchange(m_cancel, {})) cancelNow();
  }
  bool isActive() const { return static_cast<bool>(m_cancel); }

 private:
  std::function<void()> m_cancel;
};

template <typename Event>
class EventStream {
 public:
  using Listener = std::function<void(const Event&)>;

  explicit EventStream(StreamDelivery delivery = StreamDelivery::synchronous)
      : m_state(std::make_shared<State>()) {
    m_state->delivery = delivery;
  }
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // `onDone` runs once when the stream is closed, after every event added
  // before the close has been delivered.
  StreamSubscription listen(Listener onEvent, std::function<void()> onDone = {}) {
    const int id = ++m_state->nextId;
    m_state->listeners.emplace(id, Entry{std::move(onEvent), std::move(onDone)});
    std::weak_ptr<State> weak = m_state;
    return StreamSubscription([weak, id] {
      if (auto state = weak.lock()) state->listeners.erase(id);
    });
  }

  void add(const Event& event) {
    if (m_state->closed) throw StateError(QStringLiteral("Cannot add an event to a closed stream"));
    deliver(m_state, [event](const Entry& entry) { entry.onEvent(event); });
  }

  void close() {
    if (m_state->closed) return;
    m_state->closed = true;
    deliver(m_state, [](const Entry& entry) {
      if (entry.onDone) entry.onDone();
    });
  }

  bool isClosed() const { return m_state->closed; }
  bool hasListeners() const { return !m_state->listeners.empty(); }

 private:
  struct Entry {
    Listener onEvent;
    std::function<void()> onDone;
  };
  struct State {
    StreamDelivery delivery = StreamDelivery::synchronous;
    bool closed = false;
    int nextId = 0;
    std::map<int, Entry> listeners;
  };

  // Listeners that subscribe or cancel during a delivery take effect for the
  // next event; a listener cancelled before its turn is skipped.
  static void deliver(const std::shared_ptr<State>& state, std::function<void(const Entry&)> call) {
    std::vector<int> ids;
    ids.reserve(state->listeners.size());
    for (const auto& [id, entry] : state->listeners) ids.push_back(id);
    auto run = [weak = std::weak_ptr<State>(state), ids, call] {
      for (int id : ids) {
        auto current = weak.lock();
        if (!current) return;
        auto found = current->listeners.find(id);
        if (found == current->listeners.end()) continue;
        const Entry entry = found->second;  // the listener may cancel itself
        try {
          call(entry);
        } catch (...) {
          async::reportUnhandledError(std::current_exception());
        }
      }
    };
    if (state->delivery == StreamDelivery::synchronous) {
      run();
    } else {
      async::post(std::move(run));
    }
  }

  std::shared_ptr<State> m_state;
};

}  // namespace zelk
