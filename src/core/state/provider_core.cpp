/*
 * Keeps a graph of provider elements that are built on first use and rebuilt on demand. Reading,
 * watching and listening share one path: find or create the element, then bring it up to date. A
 * new state marks the elements that watch it as dirty, marks the ones further up for a check, and
 * posts a single flush to the event loop. The flush refreshes what has listeners and then disposes
 * auto-dispose elements that nothing uses. The dirty and check flags, the paired dependency and
 * dependent lists and the two queues must stay in step for this to work.
 */
#include "core/state/provider_core.h"

#include "core/async/event_loop.h"
#include "core/async/launch.h"
#include "core/errors.h"
#include "core/state/ref.h"

#include <QObject>

#include <algorithm>

namespace zelk {

ProviderSubscription::ProviderSubscription(ProviderSubscription&& other) noexcept
    : m_element(std::move(other.m_element)), m_id(other.m_id) {
  other.m_element.reset();
}

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
  if (this != &other) {
    // Ends the registration this object already holds; overwriting it first would leave that
    // listener registered with nothing left to remove it.
    close();
    m_element = std::move(other.m_element);
    m_id = other.m_id;
    other.m_element.reset();
  }
  return *this;
}

void ProviderSubscription::close() {
  // The subscription holds its element weakly, so closing after the element is gone does nothing.
  // The reset below makes a second close harmless too.
  if (auto element = m_element.lock()) element->core().removeListener(*element, m_id);
  m_element.reset();
}

namespace detail {

namespace {

// Runs outside code so that an exception is reported instead of unwinding through the graph
// bookkeeping, and the remaining listeners or callbacks still get their turn.
template <typename Call>
void guardedCall(Call&& call) {
  try {
    call();
  } catch (...) {
    async::reportUnhandledError(std::current_exception());
  }
}

}  // namespace

// ---- ProviderElement --------------------------------------------------------

ProviderElement::ProviderElement(ContainerCore& core, DefinitionPtr definition, std::unique_ptr<ElementBody> body,
                                 std::uint64_t order)
    : m_core(core), m_definition(std::move(definition)), m_body(std::move(body)), m_order(order) {
  m_body->m_element = this;
}

ProviderElement::~ProviderElement() {
  if (m_ref) m_ref->element = nullptr;
}

// Dependents are marked before listeners are told, so a listener that reads a dependent from its
// callback gets it rebuilt, not the outdated state.
void ProviderElement::stateChanged() {
  if (m_disposed) return;
  const std::vector<Dependent> dependents = m_dependents;
  for (const Dependent& dependent : dependents) {
    if (dependent.onValue) m_core.markDirty(*dependent.element);
  }
  m_core.notifyListeners(*this);
}

// Reaches only the edges made with onFuture. Listeners are not told, because no new state has been
// stored yet.
void ProviderElement::futureRestarted() {
  if (m_disposed) return;
  const std::vector<Dependent> dependents = m_dependents;
  for (const Dependent& dependent : dependents) {
    if (dependent.onFuture) m_core.markDirty(*dependent.element);
  }
}

// ---- ContainerCore ------------------------------------------------------------

ContainerCore::ContainerCore(std::vector<ProviderOverride> overrides)
    : m_overrides(std::move(overrides)), m_context(std::make_unique<QObject>()) {}

ContainerCore::~ContainerCore() { dispose(); }

void ContainerCore::ensureAlive() const {
  if (m_disposed) throw StateError(QStringLiteral("The provider container was disposed"));
}

// Returns the existing element or builds a new one. An override for the exact definition beats one
// for its family, wherever they stand in the list: with overrides [family F, member p of F], p
// takes the second entry and the other members of F take the first. Between entries of the same
// kind the earlier one wins.
std::shared_ptr<ProviderElement> ContainerCore::obtain(const DefinitionPtr& definition) {
  ensureAlive();
  if (auto found = m_elements.find(definition.get()); found != m_elements.end()) return found->second;

  std::unique_ptr<ElementBody> body;
  for (const ProviderOverride& entry : m_overrides) {
    if (entry.provider == definition) {
      body = entry.makeBody(*definition);
      break;
    }
  }
  if (!body && definition->family() != nullptr) {
    for (const ProviderOverride& entry : m_overrides) {
      if (!entry.provider && entry.family == definition->family()) {
        body = entry.makeBody(*definition);
        break;
      }
    }
  }
  if (!body) body = definition->createBody();

  auto element = std::make_shared<ProviderElement>(*this, definition, std::move(body), m_nextOrder++);
  // Registered before the first build, so that a cycle finds it building.
  m_elements.emplace(definition.get(), element);
  rebuild(*element);
  return element;
}

ProviderElement& ContainerCore::read(const DefinitionPtr& definition) {
  auto element = obtain(definition);
  ensureUpToDate(*element);
  // An auto-dispose element that is only read goes away at the next flush unless something watches
  // or listens to it by then, so callers should not hold on to the returned reference.
  if (element->isUnused()) scheduleDisposeCheck(*element);
  return *element;
}

ProviderElement& ContainerCore::watch(ProviderElement& dependent, const DefinitionPtr& definition, bool onFuture) {
  auto element = obtain(definition);
  if (element.get() == &dependent) {
    throw StateError(QStringLiteral("The provider %1 cannot watch itself").arg(definition->name()));
  }
  // The edge is recorded only after this call, so a state stored by the dependency's first build
  // does not mark the watching element dirty. If a cycle makes the call throw, no edge is left
  // behind.
  ensureUpToDate(*element);
  if (std::find(dependent.m_dependencies.begin(), dependent.m_dependencies.end(), element.get()) ==
      dependent.m_dependencies.end()) {
    // A raw pointer is enough here: the matching entry in the dependency's m_dependents keeps it
    // from counting as unused, so a flush does not dispose it.
    dependent.m_dependencies.push_back(element.get());
  }
  auto edge = std::find_if(element->m_dependents.begin(), element->m_dependents.end(),
                           [&](const ProviderElement::Dependent& entry) { return entry.element == &dependent; });
  // There is one edge per pair of elements, and its flags accumulate. Watching the value gives
  // {true, false}; watching the future of the same provider later turns it into {true, true}.
  if (edge == element->m_dependents.end()) {
    element->m_dependents.push_back({&dependent, !onFuture, onFuture});
  } else if (onFuture) {
    edge->onFuture = true;
  } else {
    edge->onValue = true;
  }
  return *element;
}

ProviderSubscription ContainerCore::listen(const DefinitionPtr& definition, ListenerCallbacks callbacks,
                                           bool fireImmediately) {
  auto element = obtain(definition);
  ensureUpToDate(*element);
  // Ids count up from 1 within each element, so they identify a listener only together with its
  // element.
  auto listener = std::make_shared<ProviderElement::Listener>(
      ProviderElement::Listener{++element->m_nextListenerId, std::move(callbacks)});
  element->m_listeners.push_back(listener);
  if (fireImmediately) {
    ElementBody& body = element->body();
    guardedCall([&] {
      if (const void* value = body.currentValue()) {
        if (listener->callbacks.onValue) listener->callbacks.onValue(value);
      } else if (listener->callbacks.onError) {
        listener->callbacks.onError(body.currentError());
      }
    });
  }
  return ProviderSubscription(element, listener->id);
}

// Clearing the active flag matters as well as erasing: notifyListeners may be walking a copy of
// the list and would otherwise still call this listener.
void ContainerCore::removeListener(ProviderElement& element, int id) {
  auto& listeners = element.m_listeners;
  for (auto it = listeners.begin(); it != listeners.end(); ++it) {
    if ((*it)->id == id) {
      (*it)->active = false;
      listeners.erase(it);
      break;
    }
  }
  if (element.isUnused()) scheduleDisposeCheck(element);
}

// A provider that has no element yet is left alone, since its first use computes it anyway.
void ContainerCore::invalidate(const DefinitionPtr& definition) {
  if (auto found = m_elements.find(definition.get()); found != m_elements.end()) invalidateElement(*found->second);
}

void ContainerCore::invalidateFamily(const void* family) {
  std::vector<std::shared_ptr<ProviderElement>> members;
  for (const auto& [key, element] : m_elements) {
    if (key->family() == family) members.push_back(element);
  }
  for (const auto& element : members) invalidateElement(*element);
}

void ContainerCore::invalidateElement(ProviderElement& element) {
  if (element.m_disposed) return;
  markDirty(element);
}

bool ContainerCore::exists(const DefinitionPtr& definition) const {
  return m_elements.find(definition.get()) != m_elements.end();
}

void ContainerCore::addDisposeCallback(ProviderElement& element, std::function<void()> callback) {
  element.m_disposeCallbacks.push_back(std::move(callback));
}

void ContainerCore::keepSubscription(ProviderElement& element, ProviderSubscription subscription) {
  element.m_ownSubscriptions.push_back(std::move(subscription));
}

// Resolves "may be stale" into "is stale" from the bottom up. Say C watches B and B watches A, and
// A is invalidated: A is dirty, B and C are only to be checked. Reading C descends to A and
// rebuilds it. If A reports no change, B and C keep their states; if it does, B becomes dirty and
// rebuilds, and C follows only if B changes as well.
void ContainerCore::ensureUpToDate(ProviderElement& element) {
  if (element.m_building) {
    throw StateError(QStringLiteral("Circular dependency: the provider %1 depends on itself")
                         .arg(element.definition().name()));
  }
  if (element.m_checkDependencies) {
    element.m_checkDependencies = false;
    // A dependency that rebuilds with a new state marks this element dirty.
    const std::vector<ProviderElement*> dependencies = element.m_dependencies;
    for (ProviderElement* dependency : dependencies) ensureUpToDate(*dependency);
  }
  if (element.m_dirty) rebuild(element);
}

void ContainerCore::rebuild(ProviderElement& element) {
  // Cleared before the build, not after, so that an invalidation arriving during the build is
  // still visible in the check at the end.
  element.m_dirty = false;
  element.m_checkDependencies = false;
  runDisposeCallbacks(element);
  element.m_ownSubscriptions.clear();
  // Cuts off the previous build's ref, so work still holding it can tell that it is outdated. The
  // new build gets a RefState of its own.
  if (element.m_ref) element.m_ref->element = nullptr;
  element.m_ref = std::make_shared<RefState>(RefState{&element});
  // Dependencies are watched afresh by the build; one that is no longer
  // watched is disposed later if it is unused by then.
  detachDependencies(element);
  element.m_building = true;
  const Ref ref(element.m_ref);
  // An exception ends here, so m_building is always reset; left set, it would make each later use
  // fail as a circular dependency.
  guardedCall([&] { element.m_body->build(ref); });
  element.m_building = false;
  // Invalidated during its own build: refresh once more on a later turn.
  if (element.m_dirty) scheduleFlush(element);
}

void ContainerCore::detachDependencies(ProviderElement& element) {
  const std::vector<ProviderElement*> dependencies = std::move(element.m_dependencies);
  element.m_dependencies.clear();
  // Removes the other half of each edge, keeping both lists consistent. Disposal is only queued,
  // never done here.
  for (ProviderElement* dependency : dependencies) {
    auto& dependents = dependency->m_dependents;
    dependents.erase(std::remove_if(dependents.begin(), dependents.end(),
                                    [&](const ProviderElement::Dependent& entry) { return entry.element == &element; }),
                     dependents.end());
    if (dependency->isUnused()) scheduleDisposeCheck(*dependency);
  }
}

void ContainerCore::runDisposeCallbacks(ProviderElement& element) {
  // Taken out of the element first, so each callback runs once and one registered meanwhile waits
  // for the next rebuild or disposal.
  std::vector<std::function<void()>> callbacks = std::move(element.m_disposeCallbacks);
  element.m_disposeCallbacks.clear();
  for (auto& callback : callbacks) guardedCall(callback);
}

void ContainerCore::markDirty(ProviderElement& element) {
  if (element.m_dirty || element.m_disposed) return;
  element.m_dirty = true;
  markDependentsToCheck(element);
  scheduleFlush(element);
}

void ContainerCore::markDependentsToCheck(ProviderElement& element) {
  for (const ProviderElement::Dependent& dependent : element.m_dependents) {
    ProviderElement& next = *dependent.element;
    // Stops repeated walks. If B and C both watch A, and E watches both, E is marked by way of B
    // and skipped by way of C.
    if (next.m_checkDependencies || next.m_dirty) continue;
    next.m_checkDependencies = true;
    markDependentsToCheck(next);
    scheduleFlush(next);
  }
}

void ContainerCore::notifyListeners(ProviderElement& element) {
  // Callbacks may add or close listeners, so the loop walks a copy. A listener added meanwhile is
  // not called in this round.
  const auto listeners = element.m_listeners;
  for (const auto& listener : listeners) {
    if (!listener->active) continue;
    ElementBody& body = element.body();
    guardedCall([&] {
      if (const void* value = body.currentValue()) {
        if (listener->callbacks.onValue) listener->callbacks.onValue(value);
      } else if (listener->callbacks.onError) {
        listener->callbacks.onError(body.currentError());
      }
    });
  }
}

void ContainerCore::scheduleFlush(ProviderElement& element) {
  if (m_disposed) return;
  m_flushQueue.push_back(element.weak_from_this());
  postFlush();
}

void ContainerCore::scheduleDisposeCheck(ProviderElement& element) {
  if (m_disposed || !element.definition().options().autoDispose) return;
  m_disposeQueue.push_back(element.weak_from_this());
  postFlush();
}

void ContainerCore::postFlush() {
  if (m_flushScheduled) return;
  m_flushScheduled = true;
  async::post(m_context.get(), [this] { flush(); });
}

void ContainerCore::flush() {
  // Reset first, so that work queued while this flush runs can post another one.
  m_flushScheduled = false;
  // Elements that someone listens to are brought up to date now; the others
  // stay dirty until they are read.
  const auto refreshes = std::move(m_flushQueue);
  m_flushQueue.clear();
  for (const auto& weak : refreshes) {
    auto element = weak.lock();
    if (!element || element->m_disposed) continue;
    // An element with dependents but no listeners is not refreshed for its own sake; a listened-to
    // dependent pulls it up to date through ensureUpToDate.
    if (element->hasListeners()) {
      guardedCall([&] { ensureUpToDate(*element); });
    } else if (element->isUnused()) {
      scheduleDisposeCheck(*element);
    }
  }
  // Disposing one element may leave its own dependencies unused in turn.
  while (!m_disposeQueue.empty()) {
    const auto checks = std::move(m_disposeQueue);
    m_disposeQueue.clear();
    for (const auto& weak : checks) {
      auto element = weak.lock();
      // Checked again because the element may have gained a watcher or listener since it was
      // queued. For a chain C, B, A where each watches the next, the first round disposes C, which
      // queues B, and the following rounds take B and then A.
      if (element && !element->m_disposed && element->isUnused()) disposeElement(*element, false);
    }
  }
}

void ContainerCore::disposeElement(ProviderElement& element, bool containerGoing) {
  // Erasing the map entry below can drop the last other owner, so this keeps the element alive
  // until the method returns.
  auto keep = element.shared_from_this();
  element.m_disposed = true;
  runDisposeCallbacks(element);
  element.m_ownSubscriptions.clear();
  if (element.m_ref) element.m_ref->element = nullptr;
  // When the whole container goes, the edges and the map are left to dispose(), which clears them
  // once all elements have been handled.
  if (!containerGoing) detachDependencies(element);
  const auto listeners = std::move(element.m_listeners);
  element.m_listeners.clear();
  for (const auto& listener : listeners) {
    listener->active = false;
    if (containerGoing && listener->callbacks.onDone) guardedCall(listener->callbacks.onDone);
  }
  guardedCall([&] { element.m_body->dispose(); });
  if (!containerGoing) m_elements.erase(&element.definition());
}

void ContainerCore::dispose() {
  if (m_disposed) return;
  // Set before any callback runs, so that callbacks can no longer create elements or queue further
  // work.
  m_disposed = true;
  std::vector<std::shared_ptr<ProviderElement>> elements;
  elements.reserve(m_elements.size());
  for (const auto& [key, element] : m_elements) elements.push_back(element);
  // Newest first: a provider goes before the ones it was built from.
  std::sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) { return a->m_order > b->m_order; });
  for (const auto& element : elements) disposeElement(*element, true);
  // The edges are raw pointers, so they are dropped while the local vector still owns all the
  // elements.
  for (const auto& element : elements) {
    element->m_dependencies.clear();
    element->m_dependents.clear();
  }
  m_elements.clear();
  m_flushQueue.clear();
  m_disposeQueue.clear();
}

}  // namespace detail
}  // namespace zelk
