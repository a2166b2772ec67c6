#pragma once
// The store of watched tables: code subscribes to a set of table names and is
// called after a write through the layer's table operations changed one of
// them. Plain statements notify nobody.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zelk::sql {

class TableWatchers;

// Cancels its subscription when destroyed or cancelled; outliving the
// database is harmless.
class TableSubscription {
 public:
  TableSubscription() = default;
  TableSubscription(std::weak_ptr<TableWatchers> watchers, int id) : m_watchers(std::move(watchers)), m_id(id) {}
  TableSubscription(TableSubscription&& other) noexcept;
  TableSubscription& operator=(TableSubscription&& other) noexcept;
  TableSubscription(const TableSubscription&) = delete;
  TableSubscription& operator=(const TableSubscription&) = delete;
  ~TableSubscription() { cancel(); }

  void cancel();
  bool isActive() const;

 private:
  std::weak_ptr<TableWatchers> m_watchers;
  int m_id = 0;
};

// Called with the watched tables that changed (SQL names, sorted, each once).
using TableUpdateCallback = std::function<void(const std::vector<QString>& tables)>;

class TableWatchers : public std::enable_shared_from_this<TableWatchers> {
 public:
  TableSubscription subscribe(std::vector<QString> tables, TableUpdateCallback callback);
  void remove(int id);
  bool contains(int id) const;
  // Calls, in subscription order, every watcher of any of these tables. A
  // watcher cancelled by an earlier callback is not called. Called once the
  // writes are committed, so a watcher's error never reaches the writer: it
  // goes to the platform error hook (diagnostics) and the next watcher runs.
  void notify(const std::vector<QString>& updatedTables);

 private:
  struct Watcher {
    int id;
    std::vector<QString> tables;
    std::shared_ptr<TableUpdateCallback> callback;
  };
  std::vector<Watcher> m_watchers;
  int m_nextId = 1;
};

}  // namespace zelk::sql
