#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

// Every location the router has shown, oldest first, so that the back button
// can return where the user came from even though most navigation replaces
// the current page instead of pushing one. Lives for the whole run and
// survives the rebuilding of the router.
class NavigationHistoryController final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kCapacity = 50;

  using QObject::QObject;

  const QStringList& entries() const { return m_entries; }
  std::optional<QString> pendingBackTarget() const { return m_pendingBackTarget; }

  // Records a location the router has just shown.
  void record(const QString& location);
  // The second-newest entry.
  std::optional<QString> previous() const;
  // Marks `previous` as the target of a back navigation and returns it; the
  // caller then navigates there.
  std::optional<QString> beginBack();

 Q_SIGNALS:
  void entriesChanged(const QStringList& entries);

 private:
  QStringList m_entries;
  std::optional<QString> m_pendingBackTarget;
};

}  // namespace zelk
