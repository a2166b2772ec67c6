#pragma once
// A notifier whose state is an AsyncValue<T>, built by a coroutine:
//
//   class ThemeController final : public AsyncNotifier<AppThemeMode> {
//    public:
//     QCoro::Task<AppThemeMode> build() override;
//     QCoro::Task<void> setMode(AppThemeMode mode);  // starts with `auto alive = retain();`
//   };
//   inline const AsyncNotifierProvider<ThemeController> themeControllerProvider{"themeControllerProvider"};
//
// While a rebuild runs the state is loading with the previous value kept.
// A method that awaits holds `retain()` so the object outlives its provider
// if need be, and checks `mounted()` after the await before touching state.
#include "core/state/notifier_link.h"
#include "core/state/provider_handle_base.h"

namespace zelk {

template <typename T>
class AsyncNotifier : public std::enable_shared_from_this<AsyncNotifier<T>>,
                      public detail::NotifierLink<detail::AsyncBody<T>> {
 public:
  using Value = T;
  virtual ~AsyncNotifier() = default;

  virtual QCoro::Task<T> build() = 0;

  AsyncValue<T> state() const { return this->body().state(); }

 protected:
  void setState(AsyncValue<T> value) { this->body().setState(std::move(value)); }
  void setData(T value) { setState(AsyncValue<T>::data(std::move(value))); }
  std::shared_ptr<AsyncNotifier<T>> retain() { return this->shared_from_this(); }
};

namespace detail {

template <typename N>
class AsyncNotifierBody final : public AsyncBody<typename N::Value> {
 public:
  using T = typename N::Value;
  explicit AsyncNotifierBody(std::function<std::shared_ptr<N>()> create) : m_slot(std::move(create)) {}

  void build(const Ref& ref) override {
    std::shared_ptr<N> notifier;
    try {
      notifier = m_slot.link(*this, ref);
    } catch (...) {
      this->setState(AsyncValue<T>::error(std::current_exception()).copyWithPrevious(this->state()));
      return;
    }
    const std::function<QCoro::Task<T>()> compute = [notifier] {
      return static_cast<AsyncNotifier<T>&>(*notifier).build();
    };
    this->start(ref, compute, notifier);
  }
  void dispose() override { m_slot.unlink(); }
  std::shared_ptr<N> notifier() const { return m_slot.notifierOrRethrow(this->state().errorOrNull()); }

 private:
  NotifierSlot<N, AsyncBody<T>> m_slot;
};

}  // namespace detail

template <typename N>
class AsyncNotifierProvider : public detail::NotifierProviderBase<N, detail::AsyncNotifierBody<N>> {
 public:
  using State = AsyncValue<typename N::Value>;
  using AsyncNotifierProvider::NotifierProviderBase::NotifierProviderBase;

 private:
  template <typename, typename, typename, typename>
  friend class detail::ProviderFamilyBase;
  explicit AsyncNotifierProvider(detail::DefinitionPtr definition)
      : AsyncNotifierProvider::NotifierProviderBase(std::move(definition)) {}
};

template <typename N, typename Arg>
class AsyncNotifierProviderFamily
    : public detail::NotifierFamilyBase<AsyncNotifierProvider<N>, N, detail::AsyncNotifierBody<N>, Arg> {
 public:
  using AsyncNotifierProviderFamily::NotifierFamilyBase::NotifierFamilyBase;
};

}  // namespace zelk
