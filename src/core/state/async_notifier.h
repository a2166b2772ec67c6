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
#include "core/state/state_bodies.h"

namespace zelk {

namespace detail {
template <typename N>
class AsyncNotifierBody;
}

template <typename T>
class AsyncNotifier : public std::enable_shared_from_this<AsyncNotifier<T>> {
 public:
  using Value = T;
  virtual ~AsyncNotifier() = default;

  virtual QCoro::Task<T> build() = 0;

  AsyncValue<T> state() const { return body().state(); }
  bool mounted() const { return m_body != nullptr; }

 protected:
  void setState(AsyncValue<T> value) { body().setState(std::move(value)); }
  void setData(T value) { setState(AsyncValue<T>::data(std::move(value))); }
  const Ref& ref() const { return m_ref; }
  std::shared_ptr<AsyncNotifier<T>> retain() { return this->shared_from_this(); }

 private:
  template <typename>
  friend class detail::AsyncNotifierBody;
  detail::AsyncBody<T>& body() const {
    if (!m_body) throw StateError(QStringLiteral("The notifier was disposed"));
    return *m_body;
  }
  detail::AsyncBody<T>* m_body = nullptr;
  Ref m_ref;
};

namespace detail {

template <typename N>
class AsyncNotifierBody final : public AsyncBody<typename N::Value> {
 public:
  using T = typename N::Value;
  explicit AsyncNotifierBody(std::function<std::shared_ptr<N>()> create) : m_create(std::move(create)) {}

  void build(const Ref& ref) override {
    try {
      if (!m_notifier) m_notifier = m_create();
    } catch (...) {
      this->setState(AsyncValue<T>::error(std::current_exception()).copyWithPrevious(this->state()));
      return;
    }
    AsyncNotifier<T>& base = *m_notifier;
    base.m_body = this;
    base.m_ref = ref;
    const std::function<QCoro::Task<T>()> compute = [notifier = m_notifier] {
      return static_cast<AsyncNotifier<T>&>(*notifier).build();
    };
    this->start(ref, compute, m_notifier);
  }
  void dispose() override {
    if (!m_notifier) return;
    AsyncNotifier<T>& base = *m_notifier;
    base.m_body = nullptr;
    base.m_ref = Ref();
  }
  std::shared_ptr<N> notifier() const {
    if (!m_notifier) std::rethrow_exception(this->state().errorOrNull());
    return m_notifier;
  }

 private:
  std::function<std::shared_ptr<N>()> m_create;
  std::shared_ptr<N> m_notifier;
};

}  // namespace detail

template <typename N, typename Arg>
class AsyncNotifierProviderFamily;

template <typename N>
class AsyncNotifierProvider {
 public:
  using NotifierType = N;
  using State = AsyncValue<typename N::Value>;
  using Create = std::function<std::shared_ptr<N>()>;

  explicit AsyncNotifierProvider(QString name, ProviderOptions options = {})
    requires std::default_initializable<N>
      : AsyncNotifierProvider(std::move(name), [] { return std::make_shared<N>(); }, options) {}
  AsyncNotifierProvider(QString name, Create create, ProviderOptions options = {})
      : m_definition(std::make_shared<detail::ProviderDefinition>(
            std::move(name), options, nullptr, [create = std::move(create)] { return makeBody(create); })) {}

  const detail::DefinitionPtr& definition() const { return m_definition; }

  ProviderOverride overrideWith(Create create) const {
    return {m_definition, nullptr, [create = std::move(create)](const detail::ProviderDefinition&) {
              return makeBody(create);
            }};
  }

  static std::shared_ptr<N> notifierOf(detail::ElementBody& body) {
    return static_cast<detail::AsyncNotifierBody<N>&>(body).notifier();
  }

 private:
  template <typename, typename>
  friend class AsyncNotifierProviderFamily;
  explicit AsyncNotifierProvider(detail::DefinitionPtr definition) : m_definition(std::move(definition)) {}
  static std::unique_ptr<detail::ElementBody> makeBody(const Create& create) {
    return std::make_unique<detail::AsyncNotifierBody<N>>(create);
  }

  detail::DefinitionPtr m_definition;
};

template <typename N, typename Arg>
class AsyncNotifierProviderFamily {
 public:
  using Create = std::function<std::shared_ptr<N>(Arg)>;

  explicit AsyncNotifierProviderFamily(QString name, ProviderOptions options = {})
      : AsyncNotifierProviderFamily(
            std::move(name), [](Arg argument) { return std::make_shared<N>(std::move(argument)); }, options) {}
  AsyncNotifierProviderFamily(QString name, Create create, ProviderOptions options = {})
      : m_members(std::make_shared<detail::FamilyMembers<Arg>>(std::move(name), options,
                                                               [create = std::move(create)](const Arg& argument) {
                                                                 return makeBody(create, argument);
                                                               })) {}

  AsyncNotifierProvider<N> operator()(const Arg& argument) const {
    return AsyncNotifierProvider<N>(m_members->member(argument));
  }
  ProviderOverride overrideWith(Create create) const {
    return {nullptr, m_members->identity(), [create = std::move(create)](const detail::ProviderDefinition& member) {
              return makeBody(create, detail::familyArgument<Arg>(member));
            }};
  }
  const void* familyIdentity() const { return m_members->identity(); }

 private:
  static std::unique_ptr<detail::ElementBody> makeBody(const Create& create, const Arg& argument) {
    return std::make_unique<detail::AsyncNotifierBody<N>>([create, argument] { return create(argument); });
  }

  std::shared_ptr<detail::FamilyMembers<Arg>> m_members;
};

}  // namespace zelk
