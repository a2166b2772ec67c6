#pragma once
// The one place where provider state lives. The app builds one container at
// start-up (with its overrides) and keeps it for the whole run; tests build
// their own with fakes.
//
//   ProviderContainer container({sessionStoreProvider.overrideWithValue(store)});
//   auto projects = container.read(projectControllerProvider);          // AsyncValue<QList<ProjectModel>>
//   auto subscription = container.listen(currentProjectIdProvider, [](const std::optional<QString>& id) { ... });
//   container.invalidate(projectOverviewDataProvider(projectId));
//
// A failed provider stays failed until it is invalidated or one of its
// dependencies changes: there is no automatic retry.
#include "core/state/ref.h"

#include <memory>
#include <vector>

namespace zelk {

class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<ProviderOverride> overrides = {});
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  // The current state, creating the provider on first use. A synchronous
  // provider rethrows the error of its computation.
  template <ProviderHandle P>
  typename P::State read(const P& provider) {
    return detail::readState<P>(m_core->read(provider.definition()));
  }

  template <NotifierProviderHandle P>
  std::shared_ptr<typename P::NotifierType> notifier(const P& provider) {
    return P::notifierOf(m_core->read(provider.definition()).body());
  }

  // Calls `onChange(state)` whenever the state changes, until the
  // subscription is closed. While it is open the provider is kept alive
  // (this is how code outside providers watches).
  template <ProviderHandle P, typename Listener>
  ProviderSubscription listen(const P& provider, Listener onChange, ListenOptions options = {}) {
    return m_core->listen(provider.definition(), detail::typedCallbacks<P>(std::move(onChange), options),
                          options.fireImmediately);
  }

  // The value of an asynchronous provider once it has settled; its error
  // when it failed.
  template <AsyncProviderHandle P>
  QCoro::Task<typename P::State::ValueType> future(const P& provider) {
    return detail::awaitSettled<typename P::State::ValueType>(*m_core, provider.definition());
  }

  // Marks the provider for recomputation: at once when someone listens,
  // otherwise on the next read.
  template <ProviderHandle P>
  void invalidate(const P& provider) {
    m_core->invalidate(provider.definition());
  }
  // Every member of a family.
  template <FamilyHandle F>
  void invalidate(const F& family) {
    m_core->invalidateFamily(family.familyIdentity());
  }

  // Whether the provider currently has state in this container.
  template <ProviderHandle P>
  bool exists(const P& provider) const {
    return m_core->exists(provider.definition());
  }

  // Disposes every provider, newest first. Reading afterwards throws.
  void dispose();

 private:
  std::unique_ptr<detail::ContainerCore> m_core;
};

}  // namespace zelk
