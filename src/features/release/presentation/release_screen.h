#pragma once
// What the five release screens share: they watch the release state, so a
// change of its flags reaches them. Their content is built in.
#include <QWidget>

#include <initializer_list>
#include <utility>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class ReleaseScreen : public QWidget {
  Q_OBJECT

 public:
  // The container must outlive the screen.
  ReleaseScreen(ProviderContainer& providers, const QString& name, QWidget* parent);

 protected:
  ProviderWatcher* watcher() const { return m_watcher; }

 private:
  ProviderWatcher* m_watcher;
};

// The card a stat, release or tile sits in.
QWidget* releaseCard(QWidget* child);

// A navigation column of rows (icon name, label) that do not react to taps.
QWidget* releaseNavigation(std::initializer_list<std::pair<const char*, const char*>> rows);

}  // namespace zelk
