#pragma once
// A notifier holds state that methods change, behind a NotifierProvider:
//
//   class CounterController final : public Notifier<int> {
//    public:
//     int build() override { return 0; }
//     void increment() { setState(state() + 1); }
//   };
//   inline const NotifierProvider<CounterController> counterProvider{"counterProvider"};
//   container.notifier(counterProvider)->increment();
//
// One notifier object lives as long as its provider; `build` runs again
// (on the same object) when a watched provider changes or it is
// invalidated. After disposal `mounted()` is false and `setState` throws.
#include "core/state/notifier_link.h"
#include "core/state/provider_handle_base.h"

namespace zelk {

template <typename T>
class Notifier : public std::enable_shared_from_this<Notifier<T>>,
                 public detail::NotifierLink<detail::ValueBody<T>> {
 public:
  using State = T;
  virtual ~Notifier() = default;

  virtual T build() = 0;

  // The current state; rethrows the error of a failed build.
  T state() const { return this->body().read(); }

 protected:
  // Listeners and watchers hear of it when the new state differs.
  void setState(T value) { this->body().setValue(std::move(value)); }
  // Held by a method for as long as it needs the notifier to stay alive.
  std::shared_ptr<Notifier<T>> retain() { return this->shared_from_this(); }
};

namespace detail {

template <typename N>
class NotifierBody final : public ValueBody<typename N::State> {
 public:
  using T = typename N::State;
  explicit NotifierBody(std::function<std::shared_ptr<N>()> create) : m_slot(std::move(create)) {}

  void build(const Ref& ref) override {
    try {
      Notifier<T>& notifier = *m_slot.link(*this, ref);
      this->setValue(notifier.build());
    } catch (...) {
      this->setError(std::current_exception());
    }
  }
  void dispose() override { m_slot.unlink(); }
  std::shared_ptr<N> notifier() const { return m_slot.notifierOrRethrow(this->currentError()); }

 private:
  NotifierSlot<N, ValueBody<T>> m_slot;
};

}  // namespace detail

template <typename N>
class NotifierProvider : public detail::NotifierProviderBase<N, detail::NotifierBody<N>> {
 public:
  using State = typename N::State;
  using NotifierProvider::NotifierProviderBase::NotifierProviderBase;

 private:
  template <typename, typename, typename, typename>
  friend class detail::ProviderFamilyBase;
  explicit NotifierProvider(detail::DefinitionPtr definition)
      : NotifierProvider::NotifierProviderBase(std::move(definition)) {}
};

template <typename N, typename Arg>
class NotifierProviderFamily
    : public detail::NotifierFamilyBase<NotifierProvider<N>, N, detail::NotifierBody<N>, Arg> {
 public:
  using NotifierProviderFamily::NotifierFamilyBase::NotifierFamilyBase;
};

// The notifier of a StateProvider: a value set from outside.
template <typename T>
class StateController final : public Notifier<T> {
 public:
  explicit StateController(std::function<T(Ref)> initial) : m_initial(std::move(initial)) {}
  T build() override { return m_initial(this->ref()); }
  void set(T value) { this->setState(std::move(value)); }
  template <typename Change>
  void update(Change change) {
    set(change(this->state()));
  }

 private:
  std::function<T(Ref)> m_initial;
};

// A provider holding a value that others set: `notifier(p)->set(v)`.
template <typename T>
class StateProvider : public NotifierProvider<StateController<T>> {
 public:
  using Initial = std::function<T(Ref)>;
  StateProvider(QString name, Initial initial, ProviderOptions options = {})
      : NotifierProvider<StateController<T>>(
            std::move(name), [initial = std::move(initial)] { return std::make_shared<StateController<T>>(initial); },
            options) {}

  ProviderOverride overrideWithValue(T value) const {
    return this->overrideWith(
        [value = std::move(value)] { return std::make_shared<StateController<T>>([value](Ref) { return value; }); });
  }
};

}  // namespace zelk
