#pragma once
// The user's manual card order of the world boards, kept per project in
// `manifest/board_order.json`: one compact JSON object from board key to the
// ids of its cards, first card first. This store is the file's only reader
// and writer. It caches nothing; every load reads the file.
#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace zelk {

// Board key to ordered ids, in the order the keys were first written.
class BoardOrderMap {
 public:
  const QStringList* find(const QString& boardKey) const;
  // Replaces the ids of a known key in place; a new key goes last.
  void set(const QString& boardKey, QStringList ids);
  const std::vector<std::pair<QString, QStringList>>& entries() const { return m_entries; }
  bool isEmpty() const { return m_entries.empty(); }
  bool operator==(const BoardOrderMap& other) const = default;

 private:
  std::vector<std::pair<QString, QStringList>> m_entries;
};

class BoardOrderStore {
 public:
  static inline const QString kFileName = QStringLiteral("board_order.json");
  static inline const QString kFactionBoard = QStringLiteral("Faction");
  static inline const QString kLoreBoard = QStringLiteral("Lore Notes");
  static inline const QString kLocationBoard = QStringLiteral("Locations");

  // `packageRoot` is the package the manifest folder belongs to: nothing
  // is written or set aside through a link inside it.
  BoardOrderStore(QString packageRoot, QString manifestDirectory)
      : m_packageRoot(std::move(packageRoot)), m_manifestDirectory(std::move(manifestDirectory)) {}

  QString file() const;
  const QString& packageRoot() const { return m_packageRoot; }

  // Never fails on a missing, unreadable or malformed file: no board then
  // has a manual order. A file larger than a state file can be, or one that
  // is not a regular file, is set aside unread. Members that are not arrays are dropped, and so are
  // array items that are not strings.
  BoardOrderMap load() const;

  // Writes `ids` as the order of one board and keeps the others. Saves of
  // one manifest folder run one after another in call order, each reading
  // the file afresh, so two quick saves of different boards keep both.
  // Fails with the error of its own write.
  QCoro::Task<void> save(QString boardKey, QStringList ids) const;

  // Items named in `order` first, by their (last) place in it, then the
  // rest as they came; ids of the order that match no item are ignored.
  template <typename T, typename IdOf>
  static std::vector<T> apply(std::vector<T> items, const QStringList* order, IdOf idOf) {
    if (order == nullptr || order->isEmpty()) return items;
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < order->size(); ++i) position.insert(order->at(i), i);
    std::vector<std::pair<qsizetype, T>> placed;
    std::vector<T> rest;
    for (T& item : items) {
      const auto found = position.constFind(idOf(item));
      if (found == position.constEnd()) {
        rest.push_back(std::move(item));
      } else {
        placed.emplace_back(*found, std::move(item));
      }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> result;
    result.reserve(items.size());
    for (auto& entry : placed) result.push_back(std::move(entry.second));
    for (T& item : rest) result.push_back(std::move(item));
    return result;
  }

  // The item at `from` taken out and put back at `to`, clamped to the
  // shortened list.
  template <typename T>
  static std::vector<T> move(std::vector<T> list, int from, int to) {
    if (from < 0 || from >= int(list.size())) return list;
    T item = std::move(list[std::size_t(from)]);
    list.erase(list.begin() + from);
    const int at = std::clamp(to, 0, int(list.size()));
    list.insert(list.begin() + at, std::move(item));
    return list;
  }

  // Manifest folders with a save pending or running; for tests.
  static int pendingFolderCount();

 private:
  QString m_packageRoot;
  QString m_manifestDirectory;
};

}  // namespace zelk
