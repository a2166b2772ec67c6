#pragma once
#include <QString>

#include <memory>

namespace zelk {

class ProjectDatabase;

// How an object that lives apart from a project's database (a repository a
// screen keeps, a service a coroutine resumes into) reaches it: it knows when
// the database has gone, and then every use throws DatabaseClosedException
// rather than touching freed memory. A closed database that still exists
// refuses its statements the same way itself.
class ProjectDatabaseHandle {
 public:
  // Implicit: every place that hands over a database hands over a handle.
  ProjectDatabaseHandle(ProjectDatabase& database);  // NOLINT(google-explicit-constructor)

  ProjectDatabase& get() const;
  ProjectDatabase* operator->() const { return &get(); }
  ProjectDatabase& operator*() const { return get(); }
  operator ProjectDatabase&() const { return get(); }  // NOLINT(google-explicit-constructor)
  // The database still exists and is not closed.
  bool isOpen() const;

 private:
  std::shared_ptr<ProjectDatabase*> m_database;
  QString m_path;
};

}  // namespace zelk
