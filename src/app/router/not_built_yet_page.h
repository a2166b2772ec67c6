#pragma once
// Stands in for a screen whose feature is not part of this build yet, naming
// the location the user opened, so every route of the table and every module
// of the catalogue leads somewhere honest instead of to the router's failure
// page.
#include <QWidget>

namespace zelk {

class NotBuiltYetPage final : public QWidget {
  Q_OBJECT

 public:
  explicit NotBuiltYetPage(const QString& location, QWidget* parent = nullptr);
  // A screen the app already names (a module): its icon and title head the page.
  NotBuiltYetPage(const QString& location, const QString& title, const QString& icon, QWidget* parent = nullptr);
  const QString& location() const { return m_location; }

 private:
  QString m_location;
};

}  // namespace zelk
