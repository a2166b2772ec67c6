#pragma once
// The tie between a notifier object (Notifier<T>, AsyncNotifier<T>) and the
// element body that holds its state. The body makes its notifier once, on
// the first build, links it to itself with each build's Ref, and unlinks it
// when the element goes away; an unlinked notifier is not mounted and
// touching its state throws.
#include "core/state/state_bodies.h"

namespace zelk {

template <typename T>
class Notifier;
template <typename T>
class AsyncNotifier;

namespace detail {

template <typename N, typename Body>
class NotifierSlot;

template <typename Body>
class NotifierLink {
 public:
  bool mounted() const { return m_body != nullptr; }

 protected:
  const Ref& ref() const { return m_ref; }

 private:
  template <typename>
  friend class zelk::Notifier;
  template <typename>
  friend class zelk::AsyncNotifier;
  template <typename, typename>
  friend class NotifierSlot;

  Body& body() const {
    if (!m_body) throw StateError(QStringLiteral("The notifier was disposed"));
    return *m_body;
  }

  Body* m_body = nullptr;
  Ref m_ref;
};

// The element body's side: `Body` is the state body type the notifier's
// link points at.
template <typename N, typename Body>
class NotifierSlot {
 public:
  explicit NotifierSlot(std::function<std::shared_ptr<N>()> create) : m_create(std::move(create)) {}

  // The notifier, made on first use and linked to `body` for the build of
  // `ref`. Throws what making it threw, and then links nothing.
  const std::shared_ptr<N>& link(Body& body, const Ref& ref) {
    if (!m_notifier) m_notifier = m_create();
    NotifierLink<Body>& link = *m_notifier;
    link.m_body = &body;
    link.m_ref = ref;
    return m_notifier;
  }
  void unlink() {
    if (!m_notifier) return;
    NotifierLink<Body>& link = *m_notifier;
    link.m_body = nullptr;
    link.m_ref = Ref();
  }
  // The notifier; `whyNone` (the error of making it) when there is none.
  std::shared_ptr<N> notifierOrRethrow(std::exception_ptr whyNone) const {
    if (!m_notifier) std::rethrow_exception(whyNone);
    return m_notifier;
  }

 private:
  std::function<std::shared_ptr<N>()> m_create;
  std::shared_ptr<N> m_notifier;
};

}  // namespace detail
}  // namespace zelk
