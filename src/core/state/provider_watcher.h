#pragma once
// Lets a screen watch providers and refresh itself when they change:
//
//   ProjectListScreen::ProjectListScreen(ProviderContainer& providers, QWidget* parent)
//       : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
//     buildLayout();
//     m_watcher->refreshNow();
//   }
//   void ProjectListScreen::refresh() {
//     const auto projects = m_watcher->watch(projectControllerProvider);  // AsyncValue<QList<ProjectModel>>
//     ...
//   }
//
// The providers watched during the last refresh are the ones listened to;
// a change of any of them schedules one refresh on a later turn of the event
// loop, however many change. The watcher is a child of the widget, so the
// watching stops when the widget is destroyed. The container must outlive
// the widget (the app's container lives for the whole run).
#include "core/state/provider_container.h"

#include <QObject>
#include <QWidget>

#include <map>
#include <set>

namespace zelk {

class ProviderWatcher final : public QObject {
 public:
  ProviderWatcher(ProviderContainer& container, QWidget* widget, std::function<void()> refresh);
  ~ProviderWatcher() override;

  template <ProviderHandle P>
  typename P::State watch(const P& provider) {
    const detail::DefinitionPtr& definition = provider.definition();
    if (m_refreshing) m_watched.insert(definition);
    if (m_subscriptions.find(definition) == m_subscriptions.end()) {
      ListenOptions options;
      options.onError = [this](std::exception_ptr) { scheduleRefresh(); };
      m_subscriptions.emplace(definition,
                              m_container.listen(provider, [this](const auto&) { scheduleRefresh(); }, options));
    }
    return m_container.read(provider);
  }

  template <NotifierProviderHandle P>
  std::shared_ptr<typename P::NotifierType> notifier(const P& provider) {
    return m_container.notifier(provider);
  }

  ProviderContainer& container() const { return m_container; }

  // Runs the refresh now and keeps listening only to what it watched.
  void refreshNow();

 private:
  void scheduleRefresh();

  ProviderContainer& m_container;
  std::function<void()> m_refresh;
  std::map<detail::DefinitionPtr, ProviderSubscription> m_subscriptions;
  std::set<detail::DefinitionPtr> m_watched;
  bool m_refreshing = false;
  bool m_scheduled = false;
};

}  // namespace zelk
