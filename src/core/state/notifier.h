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
#include "core/state/state_bodies.h"

namespace zelk {

namespace detail {
template <typename N>
class NotifierBody;
}

template <typename T>
class Notifier : public std::enable_shared_from_this<Notifier<T>> {
 public:
  using State = T;
  virtual ~Notifier() = default;

  virtual T build() = 0;

  // The current state; rethrows the error of a failed build.
  T state() const { return body().read(); }
  bool mounted() const { return m_body != nullptr; }

 protected:
  // Listeners and watchers hear of it when the new state differs.
  void setState(T value) { body().setValue(std::move(value)); }
  const Ref& ref() const { return m_ref; }
  // Held by a method for as long as it needs the notifier to stay alive.
  std::shared_ptr<Notifier<T>> retain() { return this->shared_from_this(); }

 private:
  template <typename>
  friend class detail::NotifierBody;
  detail::ValueBody<T>& body() const {
    if (!m_body) throw StateError(QStringLiteral("The notifier was disposed"));
    return *m_body;
  }
  detail::ValueBody<T>* m_body = nullptr;
  Ref m_ref;
};

namespace detail {

template <typename N>
class NotifierBody final : public ValueBody<typename N::State> {
 public:
  using T = typename N::State;
  explicit NotifierBody(std::function<std::shared_ptr<N>()> create) : m_create(std::move(create)) {}

  void build(const Ref& ref) override {
    try {
      if (!m_notifier) m_notifier = m_create();
      Notifier<T>& base = *m_notifier;
      base.m_body = this;
      base.m_ref = ref;
      this->setValue(base.build());
    } catch (...) {
      this->setError(std::current_exception());
    }
  }
  void dispose() override {
    if (!m_notifier) return;
    Notifier<T>& base = *m_notifier;
    base.m_body = nullptr;
    base.m_ref = Ref();
  }
  std::shared_ptr<N> notifier() const {
    if (!m_notifier) std::rethrow_exception(this->currentError());
    return m_notifier;
  }

 private:
  std::function<std::shared_ptr<N>()> m_create;
  std::shared_ptr<N> m_notifier;
};

}  // namespace detail

template <typename N, typename Arg>
class NotifierProviderFamily;

template <typename N>
class NotifierProvider {
 public:
  using NotifierType = N;
  using State = typename N::State;
  using Create = std::function<std::shared_ptr<N>()>;

  explicit NotifierProvider(QString name, ProviderOptions options = {})
    requires std::default_initializable<N>
      : NotifierProvider(std::move(name), [] { return std::make_shared<N>(); }, options) {}
  NotifierProvider(QString name, Create create, ProviderOptions options = {})
      : m_definition(std::make_shared<detail::ProviderDefinition>(
            std::move(name), options, nullptr, [create = std::move(create)] { return makeBody(create); })) {}

  const detail::DefinitionPtr& definition() const { return m_definition; }

  // A different notifier (a fake, or one built with other services).
  ProviderOverride overrideWith(Create create) const {
    return {m_definition, nullptr, [create = std::move(create)](const detail::ProviderDefinition&) {
              return makeBody(create);
            }};
  }

  static std::shared_ptr<N> notifierOf(detail::ElementBody& body) {
    return static_cast<detail::NotifierBody<N>&>(body).notifier();
  }

 private:
  template <typename, typename>
  friend class NotifierProviderFamily;
  explicit NotifierProvider(detail::DefinitionPtr definition) : m_definition(std::move(definition)) {}
  static std::unique_ptr<detail::ElementBody> makeBody(const Create& create) {
    return std::make_unique<detail::NotifierBody<N>>(create);
  }

  detail::DefinitionPtr m_definition;
};

// Each member's notifier is constructed with the member's argument.
template <typename N, typename Arg>
class NotifierProviderFamily {
 public:
  using Create = std::function<std::shared_ptr<N>(Arg)>;

  explicit NotifierProviderFamily(QString name, ProviderOptions options = {})
      : NotifierProviderFamily(std::move(name), [](Arg argument) { return std::make_shared<N>(std::move(argument)); },
                               options) {}
  NotifierProviderFamily(QString name, Create create, ProviderOptions options = {})
      : m_members(std::make_shared<detail::FamilyMembers<Arg>>(std::move(name), options,
                                                               [create = std::move(create)](const Arg& argument) {
                                                                 return makeBody(create, argument);
                                                               })) {}

  NotifierProvider<N> operator()(const Arg& argument) const {
    return NotifierProvider<N>(m_members->member(argument));
  }
  ProviderOverride overrideWith(Create create) const {
    return {nullptr, m_members->identity(), [create = std::move(create)](const detail::ProviderDefinition& member) {
              return makeBody(create, detail::familyArgument<Arg>(member));
            }};
  }
  const void* familyIdentity() const { return m_members->identity(); }

 private:
  static std::unique_ptr<detail::ElementBody> makeBody(const Create& create, const Arg& argument) {
    return std::make_unique<detail::NotifierBody<N>>([create, argument] { return create(argument); });
  }

  std::shared_ptr<detail::FamilyMembers<Arg>> m_members;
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
