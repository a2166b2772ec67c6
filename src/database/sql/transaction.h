#pragma once
// A transaction scope on a database: the outermost is BEGIN ... COMMIT, a
// nested one a savepoint, so an inner scope can roll back while the outer one
// commits. A scope that ends without commit() rolls back. Scopes must end in
// the reverse order of their start.
namespace zelk::sql {

class Database;

class Transaction {
 public:
  explicit Transaction(Database& database);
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

}  // namespace zelk::sql
