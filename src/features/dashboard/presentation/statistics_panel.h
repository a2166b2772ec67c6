#pragma once
// The open project's five counts "At a glance", with a retry when they
// could not be read.
#include <QWidget>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class StatisticsPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTwoColumnWidth = 280;

  explicit StatisticsPanel(ProviderContainer& providers, QWidget* parent = nullptr);

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  QVBoxLayout* m_column = nullptr;
  QWidget* m_body = nullptr;
};

}  // namespace zelk
