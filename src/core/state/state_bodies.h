#pragma once
// The typed bodies behind the provider handles: a synchronous value (or the
// error of its computation) and an asynchronous value.
#include "core/async/launch.h"
#include "core/state/ref.h"

#include <concepts>
#include <map>
#include <optional>

namespace zelk::detail {

// States without equality always count as changed.
template <typename T>
bool statesEqual(const T& a, const T& b) {
  if constexpr (std::equality_comparable<T>) {
    return static_cast<bool>(a == b);
  } else {
    return false;
  }
}

template <typename T>
class ValueBody : public StateBody<T> {
 public:
  T read() const override {
    if (m_error) std::rethrow_exception(m_error);
    if (!m_value) throw StateError(QStringLiteral("The provider has no value yet"));
    return *m_value;
  }
  const void* currentValue() const override { return m_value ? &*m_value : nullptr; }
  std::exception_ptr currentError() const override { return m_error; }

  void setValue(T value) {
    const bool changed = !m_value || this->element().alwaysNotify() || !statesEqual(*m_value, value);
    m_value.emplace(std::move(value));
    m_error = nullptr;
    if (changed) this->element().stateChanged();
  }
  void setError(std::exception_ptr error) {
    m_value.reset();
    m_error = std::move(error);
    this->element().stateChanged();
  }

 private:
  std::optional<T> m_value;
  std::exception_ptr m_error;
};

template <typename T>
class BuilderBody final : public ValueBody<T> {
 public:
  explicit BuilderBody(std::function<T(Ref)> build) : m_build(std::move(build)) {}
  void build(const Ref& ref) override {
    try {
      this->setValue(m_build(ref));
    } catch (...) {
      this->setError(std::current_exception());
    }
  }

 private:
  std::function<T(Ref)> m_build;
};

template <typename T>
class AsyncBody : public StateBody<AsyncValue<T>> {
 public:
  AsyncValue<T> read() const override { return m_state; }
  const void* currentValue() const override { return &m_state; }
  std::exception_ptr currentError() const override { return nullptr; }

  const AsyncValue<T>& state() const { return m_state; }
  void setState(AsyncValue<T> next) {
    const bool changed = this->element().alwaysNotify() || !statesEqual(m_state, next);
    m_state = std::move(next);
    if (changed) this->element().stateChanged();
  }

 protected:
  // Starts a new computation: loading (keeping what was there), then the
  // outcome, unless a later build has taken over by then. `keepAlive` lives
  // until the computation ends (a notifier whose member coroutine runs).
  void start(const Ref& ref, const std::function<QCoro::Task<T>()>& compute, std::shared_ptr<void> keepAlive) {
    this->element().futureRestarted();
    QCoro::Task<T> task;
    try {
      task = compute();
    } catch (...) {
      setState(AsyncValue<T>::error(std::current_exception()).copyWithPrevious(m_state));
      return;
    }
    // A computation that finished at once goes straight to its outcome.
    if (!task.isReady()) setState(AsyncValue<T>::loading().copyWithPrevious(m_state));
    // The driver catches everything, so dropping its task loses nothing.
    settle(std::move(task), ref.state(), std::move(keepAlive));
  }

 private:
  static QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<RefState> ref, std::shared_ptr<void> keepAlive) {
    std::optional<AsyncValue<T>> outcome;
    try {
      T value = co_await task;
      outcome.emplace(AsyncValue<T>::data(std::move(value)));
    } catch (...) {
      outcome.emplace(AsyncValue<T>::error(std::current_exception()));
    }
    keepAlive.reset();
    if (ref->element == nullptr) co_return;  // rebuilt or disposed meanwhile: stale
    auto& body = static_cast<AsyncBody&>(ref->element->body());
    body.setState(outcome->copyWithPrevious(body.m_state));
  }

  AsyncValue<T> m_state = AsyncValue<T>::loading();
};

template <typename T>
class FutureBody final : public AsyncBody<T> {
 public:
  explicit FutureBody(std::function<QCoro::Task<T>(Ref)> compute) : m_compute(std::move(compute)) {}
  void build(const Ref& ref) override {
    const std::function<QCoro::Task<T>()> compute = [this, ref] { return m_compute(ref); };
    this->start(ref, compute, nullptr);
  }

 private:
  std::function<QCoro::Task<T>(Ref)> m_compute;
};

// One definition per family argument; the argument is kept for
// family-wide overrides.
template <typename Arg>
class FamilyMemberDefinition final : public ProviderDefinition {
 public:
  FamilyMemberDefinition(QString name, ProviderOptions options, const void* family, MakeBody makeBody, Arg argument)
      : ProviderDefinition(std::move(name), options, family, std::move(makeBody)), m_argument(std::move(argument)) {}
  const Arg& argument() const { return m_argument; }

 private:
  Arg m_argument;
};

template <typename Arg>
const Arg& familyArgument(const ProviderDefinition& member) {
  return static_cast<const FamilyMemberDefinition<Arg>&>(member).argument();
}

template <typename Arg>
QString describeArgument(const Arg& argument) {
  if constexpr (std::is_convertible_v<const Arg&, QString>) {
    return QString(argument);
  } else if constexpr (std::is_arithmetic_v<Arg>) {
    return QString::number(argument);
  } else {
    return QStringLiteral("…");
  }
}

// The members of one family, one definition per argument for as long as a
// handle or an element holds it, so that equal arguments share an element.
template <typename Arg>
class FamilyMembers {
 public:
  using MakeBodyFor = std::function<std::unique_ptr<ElementBody>(const Arg&)>;
  FamilyMembers(QString name, ProviderOptions options, MakeBodyFor makeBody)
      : m_name(std::move(name)), m_options(options), m_makeBody(std::move(makeBody)) {}

  DefinitionPtr member(const Arg& argument) {
    auto found = m_members.find(argument);
    if (found != m_members.end()) {
      if (auto alive = found->second.lock()) return alive;
    }
    std::erase_if(m_members, [](const auto& entry) { return entry.second.expired(); });
    auto made = std::make_shared<FamilyMemberDefinition<Arg>>(
        m_name + QLatin1Char('(') + describeArgument(argument) + QLatin1Char(')'), m_options, this,
        [make = m_makeBody, argument] { return make(argument); }, argument);
    m_members[argument] = made;
    return made;
  }
  const void* identity() const { return this; }

 private:
  QString m_name;
  ProviderOptions m_options;
  MakeBodyFor m_makeBody;
  std::map<Arg, std::weak_ptr<const ProviderDefinition>> m_members;
};

}  // namespace zelk::detail
