#pragma once
// A current value whose listeners are told, synchronously, every time it is
// replaced (also with an equal value: the holder decides what is a change).
#include "core/async/event_stream.h"
#include "core/errors.h"

#include <utility>

namespace zelk {

template <typename T>
class ObservableValue {
 public:
  explicit ObservableValue(T value) : m_value(std::move(value)) {}
  ObservableValue(const ObservableValue&) = delete;
  ObservableValue& operator=(const ObservableValue&) = delete;

  const T& value() const { return m_value; }

  // Throws StateError once disposed.
  void set(T value) {
    if (m_changes.isClosed()) throw StateError(QStringLiteral("The observable value is disposed"));
    m_value = std::move(value);
    m_changes.add(m_value);
  }

  StreamSubscription listen(std::function<void(const T&)> onChange) { return m_changes.listen(std::move(onChange)); }
  bool hasListeners() const { return m_changes.hasListeners(); }

  void dispose() { m_changes.close(); }
  bool isDisposed() const { return m_changes.isClosed(); }

 private:
  T m_value;
  EventStream<T> m_changes{StreamDelivery::synchronous};
};

}  // namespace zelk
