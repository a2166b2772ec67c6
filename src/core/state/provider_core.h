#pragma once
// The non-template core of the provider container: element bookkeeping,
// the dependency graph, listeners, invalidation and disposal. The typed
// handles (Provider<T>, FutureProvider<T>, NotifierProvider<N>, ...) are thin
// templates over it. Everything runs on the UI thread.
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QObject;

namespace zelk {

class Ref;

struct ProviderOptions {
  // Disposed once nothing watches or listens to it any more; otherwise kept
  // for the container's life.
  bool autoDispose = false;
  // Tell watchers and listeners about every new state, even one equal to the
  // previous state. States without equality are always told.
  bool alwaysNotify = false;
};

namespace detail {

class ContainerCore;
class ElementBody;
class ProviderElement;

// The identity and default behaviour of one provider (or one family member).
class ProviderDefinition {
 public:
  using MakeBody = std::function<std::unique_ptr<ElementBody>()>;
  ProviderDefinition(QString name, ProviderOptions options, const void* family, MakeBody makeBody)
      : m_name(std::move(name)), m_options(options), m_family(family), m_makeBody(std::move(makeBody)) {}
  virtual ~ProviderDefinition() = default;

  const QString& name() const { return m_name; }
  const ProviderOptions& options() const { return m_options; }
  // The family this definition belongs to, or null.
  const void* family() const { return m_family; }
  std::unique_ptr<ElementBody> createBody() const { return m_makeBody(); }

 private:
  QString m_name;
  ProviderOptions m_options;
  const void* m_family;
  MakeBody m_makeBody;
};

using DefinitionPtr = std::shared_ptr<const ProviderDefinition>;
using BodyFactory = std::function<std::unique_ptr<ElementBody>(const ProviderDefinition&)>;

// The typed part of an element: computes and holds its state.
class ElementBody {
 public:
  virtual ~ElementBody() = default;
  // Runs the provider's computation with a fresh ref. Errors of the
  // computation become the state; they are not thrown.
  virtual void build(const Ref& ref) = 0;
  // The element goes away.
  virtual void dispose() {}
  // What listeners receive: the current value, or null with an error.
  virtual const void* currentValue() const = 0;
  virtual std::exception_ptr currentError() const = 0;

  ProviderElement& element() const { return *m_element; }

 private:
  friend class ProviderElement;
  ProviderElement* m_element = nullptr;
};

// What `read` and `watch` return for a handle whose state type is S.
template <typename S>
class StateBody : public ElementBody {
 public:
  virtual S read() const = 0;
};

// Shared by a build's Ref and anything that must know whether that build is
// still the current one; cleared when the element rebuilds or goes away.
struct RefState {
  ProviderElement* element = nullptr;
};

struct ListenerCallbacks {
  std::function<void(const void* value)> onValue;
  std::function<void(std::exception_ptr)> onError;
  // The container was disposed while the listener was still registered.
  std::function<void()> onDone;
};

}  // namespace detail

// Ends a listener's registration when closed or destroyed.
class [[nodiscard]] ProviderSubscription {
 public:
  ProviderSubscription() = default;
  ProviderSubscription(ProviderSubscription&& other) noexcept;
  ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
  ProviderSubscription(const ProviderSubscription&) = delete;
  ProviderSubscription& operator=(const ProviderSubscription&) = delete;
  ~ProviderSubscription() { close(); }

  void close();
  bool isActive() const { return !m_element.expired(); }

 private:
  friend class detail::ContainerCore;
  ProviderSubscription(std::weak_ptr<detail::ProviderElement> element, int id)
      : m_element(std::move(element)), m_id(id) {}
  std::weak_ptr<detail::ProviderElement> m_element;
  int m_id = 0;
};

// Replaces a provider's (or a whole family's) computation in one container.
struct ProviderOverride {
  detail::DefinitionPtr provider;  // one provider or family member
  const void* family = nullptr;    // or every member of a family
  detail::BodyFactory makeBody;
};

namespace detail {

class ProviderElement : public std::enable_shared_from_this<ProviderElement> {
 public:
  ProviderElement(ContainerCore& core, DefinitionPtr definition, std::unique_ptr<ElementBody> body,
                  std::uint64_t order);
  ~ProviderElement();
  ProviderElement(const ProviderElement&) = delete;
  ProviderElement& operator=(const ProviderElement&) = delete;

  ElementBody& body() const { return *m_body; }
  const ProviderDefinition& definition() const { return *m_definition; }
  ContainerCore& core() const { return m_core; }
  bool alwaysNotify() const { return m_definition->options().alwaysNotify; }

  // Called by the body after it stored a state that differs from the last.
  void stateChanged();
  // Called by an asynchronous body when it starts a new computation.
  void futureRestarted();

 private:
  friend class ContainerCore;
  struct Dependent {
    ProviderElement* element;
    bool onValue;
    bool onFuture;
  };
  struct Listener {
    int id;
    ListenerCallbacks callbacks;
    bool active = true;
  };

  bool hasListeners() const { return !m_listeners.empty(); }
  bool hasDependents() const { return !m_dependents.empty(); }
  bool isUnused() const { return m_listeners.empty() && m_dependents.empty(); }

  ContainerCore& m_core;
  DefinitionPtr m_definition;
  std::unique_ptr<ElementBody> m_body;
  std::uint64_t m_order;
  std::shared_ptr<RefState> m_ref;
  std::vector<ProviderElement*> m_dependencies;
  std::vector<Dependent> m_dependents;
  std::vector<std::shared_ptr<Listener>> m_listeners;
  std::vector<ProviderSubscription> m_ownSubscriptions;
  std::vector<std::function<void()>> m_disposeCallbacks;
  int m_nextListenerId = 0;
  bool m_dirty = false;
  bool m_checkDependencies = false;
  bool m_building = false;
  bool m_disposed = false;
};

class ContainerCore {
 public:
  explicit ContainerCore(std::vector<ProviderOverride> overrides);
  ~ContainerCore();
  ContainerCore(const ContainerCore&) = delete;
  ContainerCore& operator=(const ContainerCore&) = delete;

  // The element of `definition`, created and brought up to date.
  ProviderElement& read(const DefinitionPtr& definition);
  // The same, and `dependent` is rebuilt when its value changes (onFuture:
  // when it starts a new computation).
  ProviderElement& watch(ProviderElement& dependent, const DefinitionPtr& definition, bool onFuture);
  ProviderSubscription listen(const DefinitionPtr& definition, ListenerCallbacks callbacks, bool fireImmediately);
  void invalidate(const DefinitionPtr& definition);
  void invalidateFamily(const void* family);
  void invalidateElement(ProviderElement& element);
  bool exists(const DefinitionPtr& definition) const;
  void dispose();
  bool isDisposed() const { return m_disposed; }

  // Used through Ref.
  void addDisposeCallback(ProviderElement& element, std::function<void()> callback);
  void keepSubscription(ProviderElement& element, ProviderSubscription subscription);
  void removeListener(ProviderElement& element, int id);

 private:
  friend class ProviderElement;
  std::shared_ptr<ProviderElement> obtain(const DefinitionPtr& definition);
  void ensureUpToDate(ProviderElement& element);
  void rebuild(ProviderElement& element);
  void detachDependencies(ProviderElement& element);
  void runDisposeCallbacks(ProviderElement& element);
  void markDirty(ProviderElement& element);
  void markDependentsToCheck(ProviderElement& element);
  void notifyListeners(ProviderElement& element);
  void scheduleFlush(ProviderElement& element);
  void scheduleDisposeCheck(ProviderElement& element);
  void postFlush();
  void flush();
  void disposeElement(ProviderElement& element, bool containerGoing);
  void ensureAlive() const;

  std::vector<ProviderOverride> m_overrides;
  std::unordered_map<const ProviderDefinition*, std::shared_ptr<ProviderElement>> m_elements;
  std::vector<std::weak_ptr<ProviderElement>> m_flushQueue;
  std::vector<std::weak_ptr<ProviderElement>> m_disposeQueue;
  std::unique_ptr<QObject> m_context;  // owns queued flushes; they die with the core
  std::uint64_t m_nextOrder = 0;
  bool m_flushScheduled = false;
  bool m_disposed = false;
};

}  // namespace detail
}  // namespace zelk
