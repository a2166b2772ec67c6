#pragma once
// What a provider's computation (and a notifier) uses to reach other
// providers. A Ref belongs to one build: once the provider rebuilds or goes
// away, `mounted()` turns false and every other call throws StateError. It
// is a cheap handle, so an asynchronous computation takes it by value.
#include "core/async/completer.h"
#include "core/errors.h"
#include "core/state/async_value.h"
#include "core/state/provider_core.h"

#include <concepts>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace zelk {

struct ListenOptions {
  // Call the listener at once with the current value.
  bool fireImmediately = false;
  // Called instead when a synchronous provider's computation failed.
  std::function<void(std::exception_ptr)> onError{};
};

namespace detail {

template <typename T>
struct IsAsyncValue : std::false_type {};
template <typename T>
struct IsAsyncValue<AsyncValue<T>> : std::true_type {};

}  // namespace detail

// A typed provider handle: its state type and its definition.
template <typename P>
concept ProviderHandle = requires(const P& provider) {
  typename P::State;
  { provider.definition() } -> std::convertible_to<const detail::DefinitionPtr&>;
};

// A provider whose state is an AsyncValue<T>.
template <typename P>
concept AsyncProviderHandle = ProviderHandle<P> && detail::IsAsyncValue<typename P::State>::value;

// A notifier provider: it also hands out its notifier object.
template <typename P>
concept NotifierProviderHandle = ProviderHandle<P> && requires { typename P::NotifierType; };

// A family of providers keyed by an argument.
template <typename F>
concept FamilyHandle = requires(const F& family) {
  { family.familyIdentity() } -> std::convertible_to<const void*>;
};

namespace detail {

template <ProviderHandle P>
typename P::State readState(ProviderElement& element) {
  return static_cast<const StateBody<typename P::State>&>(element.body()).read();
}

template <typename P, typename Listener>
ListenerCallbacks typedCallbacks(Listener onChange, ListenOptions options) {
  using State = typename P::State;
  ListenerCallbacks callbacks;
  callbacks.onValue = [onChange = std::move(onChange)](const void* value) {
    onChange(*static_cast<const State*>(value));
  };
  callbacks.onError = std::move(options.onError);
  return callbacks;
}

// Waits until an asynchronous provider leaves its loading state; the value
// is the provider's own, shared.
template <typename T>
QCoro::Task<std::shared_ptr<const T>> awaitSettledShared(ContainerCore& core, DefinitionPtr definition) {
  Completer<std::shared_ptr<const T>> settled;
  ListenerCallbacks callbacks;
  callbacks.onValue = [settled](const void* value) {
    const auto& state = *static_cast<const AsyncValue<T>*>(value);
    if (state.isLoading() || settled.isCompleted()) return;
    if (state.isError()) {
      settled.completeError(state.errorOrNull());
    } else {
      settled.complete(state.sharedValueOrNull());
    }
  };
  callbacks.onDone = [settled] {
    if (!settled.isCompleted()) {
      settled.completeError(std::make_exception_ptr(StateError(QStringLiteral("The provider container was disposed"))));
    }
  };
  // Held until the value arrives, which also keeps the provider alive.
  ProviderSubscription subscription = core.listen(definition, std::move(callbacks), true);
  const SharedFuture<std::shared_ptr<const T>> future = settled.future();
  std::shared_ptr<const T> value = co_await future;
  co_return value;
}

// As above, as a copy of its own.
template <typename T>
QCoro::Task<T> awaitSettled(ContainerCore& core, DefinitionPtr definition) {
  const std::shared_ptr<const T> value = co_await awaitSettledShared<T>(core, std::move(definition));
  co_return *value;
}

}  // namespace detail

class Ref {
 public:
  Ref() = default;
  explicit Ref(std::shared_ptr<detail::RefState> state) : m_state(std::move(state)) {}

  // False once the build this ref belongs to is over (rebuilt or disposed).
  bool mounted() const { return m_state && m_state->element != nullptr; }

  // The current state; this provider is rebuilt when it changes.
  template <ProviderHandle P>
  typename P::State watch(const P& provider) const {
    detail::ProviderElement& self = element();
    return detail::readState<P>(self.core().watch(self, provider.definition(), false));
  }

  // The current state, without a dependency.
  template <ProviderHandle P>
  typename P::State read(const P& provider) const {
    return detail::readState<P>(element().core().read(provider.definition()));
  }

  template <NotifierProviderHandle P>
  std::shared_ptr<typename P::NotifierType> notifier(const P& provider) const {
    return P::notifierOf(element().core().read(provider.definition()).body());
  }

  // The value of an asynchronous provider once it has one; this provider is
  // rebuilt when that provider starts a new computation (not when the
  // pending one settles).
  template <AsyncProviderHandle P>
  QCoro::Task<typename P::State::ValueType> watchFuture(const P& provider) const {
    detail::ProviderElement& self = element();
    self.core().watch(self, provider.definition(), true);
    return detail::awaitSettled<typename P::State::ValueType>(self.core(), provider.definition());
  }

  template <AsyncProviderHandle P>
  QCoro::Task<typename P::State::ValueType> future(const P& provider) const {
    return detail::awaitSettled<typename P::State::ValueType>(element().core(), provider.definition());
  }

  // Calls `onChange(state)` on every change of the provider's state until
  // this provider rebuilds or is disposed.
  template <ProviderHandle P, typename Listener>
  void listen(const P& provider, Listener onChange, ListenOptions options = {}) const {
    detail::ProviderElement& self = element();
    self.core().keepSubscription(
        self, self.core().listen(provider.definition(), detail::typedCallbacks<P>(std::move(onChange), options),
                                 options.fireImmediately));
  }

  template <ProviderHandle P>
  void invalidate(const P& provider) const {
    element().core().invalidate(provider.definition());
  }
  template <FamilyHandle F>
  void invalidate(const F& family) const {
    element().core().invalidateFamily(family.familyIdentity());
  }
  // Recomputes this provider: at once when someone listens, else when read.
  void invalidateSelf() const {
    detail::ProviderElement& self = element();
    self.core().invalidateElement(self);
  }

  // Runs before the next rebuild and when the provider is disposed.
  void onDispose(std::function<void()> callback) const {
    detail::ProviderElement& self = element();
    self.core().addDisposeCallback(self, std::move(callback));
  }

  // For bodies that must know whether their build is still current.
  const std::shared_ptr<detail::RefState>& state() const { return m_state; }

 private:
  detail::ProviderElement& element() const {
    if (!mounted()) {
      throw StateError(QStringLiteral("This ref belongs to a provider that was rebuilt or disposed"));
    }
    return *m_state->element;
  }

  std::shared_ptr<detail::RefState> m_state;
};

}  // namespace zelk
