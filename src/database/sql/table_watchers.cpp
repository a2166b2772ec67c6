/*
 * Keeps the list of watchers and calls those whose tables were changed. A TableSubscription holds
 * only a weak pointer and an id, where 0 means no subscription, so cancelling looks the watcher up
 * by id and does nothing once the store is gone.
 */
#include "database/sql/table_watchers.h"

#include "core/diagnostics/error_hooks.h"

#include <algorithm>

namespace zelk::sql {

// Zeroing the source's id keeps its destructor from cancelling the watcher that now belongs here.
TableSubscription::TableSubscription(TableSubscription&& other) noexcept
    : m_watchers(std::move(other.m_watchers)), m_id(std::exchange(other.m_id, 0)) {}

TableSubscription& TableSubscription::operator=(TableSubscription&& other) noexcept {
  if (this != &other) {
    cancel();
    m_watchers = std::move(other.m_watchers);
    m_id = std::exchange(other.m_id, 0);
  }
  return *this;
}

void TableSubscription::cancel() {
  if (m_id == 0) return;
  if (auto watchers = m_watchers.lock()) watchers->remove(m_id);
  m_id = 0;
  m_watchers.reset();
}

bool TableSubscription::isActive() const {
  auto watchers = m_watchers.lock();
  return watchers && watchers->contains(m_id);
}

TableSubscription TableWatchers::subscribe(std::vector<QString> tables, TableUpdateCallback callback) {
  const int id = m_nextId++;
  m_watchers.push_back({id, std::move(tables), std::make_shared<TableUpdateCallback>(std::move(callback))});
  // The store must be owned by a shared_ptr; otherwise the weak pointer is empty and the
  // subscription can never cancel.
  return TableSubscription(weak_from_this(), id);
}

void TableWatchers::remove(int id) {
  std::erase_if(m_watchers, [id](const Watcher& watcher) { return watcher.id == id; });
}

bool TableWatchers::contains(int id) const {
  return std::any_of(m_watchers.begin(), m_watchers.end(), [id](const Watcher& watcher) { return watcher.id == id; });
}

void TableWatchers::notify(const std::vector<QString>& updatedTables) {
  if (updatedTables.empty()) return;
  // Callbacks may subscribe or cancel, so walk a snapshot of the ids.
  std::vector<int> ids;
  ids.reserve(m_watchers.size());
  for (const Watcher& watcher : m_watchers) ids.push_back(watcher.id);
  for (const int id : ids) {
    // Looked up afresh each time, as an earlier callback may have removed this watcher or moved
    // the vector's storage. Watchers added during the walk wait for the next call.
    const auto found = std::find_if(m_watchers.begin(), m_watchers.end(), [id](const Watcher& w) { return w.id == id; });
    if (found == m_watchers.end()) continue;
    std::vector<QString> hits;
    for (const QString& table : updatedTables) {
      if (std::find(found->tables.begin(), found->tables.end(), table) != found->tables.end()) hits.push_back(table);
    }
    if (hits.empty()) continue;
    // unique drops only neighbouring duplicates, hence the sort.
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    // This copy keeps the function alive if it cancels its own subscription while running.
    const std::shared_ptr<TableUpdateCallback> callback = found->callback;
    try {
      (*callback)(hits);
    } catch (...) {
      // The change is in the file already; a watcher's failure is its own.
      reportPlatformError(std::current_exception());
    }
  }
}

}  // namespace zelk::sql
