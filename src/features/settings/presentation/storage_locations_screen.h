#pragma once
// Looks after the custom storage folder of the projects: its status and bound
// project, setting a new active location, relinking a moved one and a
// read-only probe of any folder. The store does all checking and saving;
// the screen runs one action at a time and reports the results.
#include "project_store/persistence/custom_storage_location_state.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace zelk {

class DriveSpaceReader;
class ProviderContainer;
class StorageActionCard;

class StorageLocationsScreen final : public QWidget {
  Q_OBJECT

 public:
  // The container and `spaceReader` (the platform's when null) must outlive
  // the screen.
  explicit StorageLocationsScreen(ProviderContainer& providers, const DriveSpaceReader* spaceReader = nullptr,
                                  QWidget* parent = nullptr);
  ~StorageLocationsScreen() override;

  // "1023 B", "1.0 KB", "1.5 MB", "2.0 GB".
  static QString formatBytes(std::int64_t bytes);

  bool isBusy() const { return m_busy; }
  const std::optional<CustomStorageLocationState>& loadedState() const { return m_state; }

 private:
  QCoro::Task<void> refresh();
  QCoro::Task<void> setActive();
  QCoro::Task<void> relink();
  QCoro::Task<void> runProbe();
  void setBusy(bool busy);
  void showState();
  void notify(const QString& text);

  ProviderContainer& m_providers;
  const DriveSpaceReader& m_spaceReader;
  bool m_busy = false;
  std::optional<CustomStorageLocationState> m_state;
  QToolButton* m_refresh;
  QLabel* m_statusMain;
  QLabel* m_statusDetail;
  QLabel* m_boundProject;
  StorageActionCard* m_setActive;
  StorageActionCard* m_relink;
  StorageActionCard* m_probe;
};

}  // namespace zelk
