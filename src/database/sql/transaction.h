#pragma once
// A transaction scope on a database: the outermost is BEGIN ... COMMIT, a
// nested one a savepoint, so an inner scope can roll back while the outer one
// commits. A scope that ends without commit() rolls back. Scopes must end in
// the reverse order of their start.
//
// A scope held across waits belongs to an asynchronous owner (the command
// bus's transaction). Its statements are those issued while the owner is
// inside it (a HeldTransactionEntry lives); while the owner waits, other
// code's statements run in the open transaction but are not part of it:
// their writes commit with it, and when it rolls back they run again right
// after the rollback, so what their callers were told stays true.
#include <cstdint>

namespace zelk::sql {

class Database;

class Transaction {
 public:
  enum class Kind { Immediate, HeldAcrossWaits };

  // A held scope begins with its owner outside it; one held scope at a time.
  explicit Transaction(Database& database, Kind kind = Kind::Immediate);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();
  void rollback();
  bool isActive() const { return !m_done; }
  int depth() const { return m_depth; }

 private:
  Database* m_database;
  int m_depth;
  bool m_done = false;
};

// While it lives, the owner of the held scope is inside it. Entries nest;
// one made while no scope is held, or outliving its scope, does nothing.
class HeldTransactionEntry {
 public:
  HeldTransactionEntry() = default;
  ~HeldTransactionEntry();
  HeldTransactionEntry(HeldTransactionEntry&& other) noexcept;
  HeldTransactionEntry& operator=(HeldTransactionEntry&& other) noexcept;
  HeldTransactionEntry(const HeldTransactionEntry&) = delete;
  HeldTransactionEntry& operator=(const HeldTransactionEntry&) = delete;

 private:
  friend class Database;
  HeldTransactionEntry(Database* database, std::uint64_t hold) : m_database(database), m_hold(hold) {}
  void leave();

  Database* m_database = nullptr;
  std::uint64_t m_hold = 0;
};

}  // namespace zelk::sql
