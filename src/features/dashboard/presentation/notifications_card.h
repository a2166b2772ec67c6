#pragma once
// The open project's finished and failed generations as notices with their
// age, and how many are still running. Ages are taken when the card builds.
#include <QWidget>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class NotificationsCard final : public QWidget {
  Q_OBJECT

 public:
  explicit NotificationsCard(ProviderContainer& providers, QWidget* parent = nullptr);

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  QVBoxLayout* m_column;
  QWidget* m_body = nullptr;
};

}  // namespace zelk
