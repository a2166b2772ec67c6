#pragma once
// The creature workspace while no creature is selected: the title and, by
// the state of the project's creature list, a progress bar, the hint of an
// empty list, or the failure with a retry; the create button once the list
// has loaded.
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
class ZelkButton;

class CreatureEmptyState final : public QWidget {
  Q_OBJECT

 public:
  CreatureEmptyState(ProviderContainer& providers, QString projectId, std::function<void()> create,
                     QWidget* parent = nullptr);

 private:
  void refresh();

  QString m_projectId;
  ProviderWatcher* m_watcher;
  QProgressBar* m_progress;
  QLabel* m_empty;
  QLabel* m_failure;
  QPushButton* m_retry;
  ZelkButton* m_create;
};

}  // namespace zelk
