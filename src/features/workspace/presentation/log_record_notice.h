#pragma once
// Above the workspace's centre pane while the record that ties the open
// project's log to its database file cannot be written, from the open on
// or later (the folder takes no new file, the disk fails or is full): what
// it means for the user's work, what to check, and the system's own words
// for why. The log then stays as it is, with every saved change, and is not
// folded into the file; the notice goes once a later write of the record
// succeeds, and "Dismiss" hides it while this failure lasts.
#include "database/sql/table_watchers.h"

#include <QFrame>

#include <memory>

class QLabel;

namespace zelk {

class ProjectSession;
class ProviderContainer;
class ProviderWatcher;

class LogRecordNotice final : public QFrame {
  Q_OBJECT

 public:
  explicit LogRecordNotice(ProviderContainer& providers, QWidget* parent = nullptr);

 private:
  void refresh();
  void showFailure();

  ProviderWatcher* m_watcher;
  QLabel* m_message;
  // The failure the user dismissed; shown again once it changes.
  QString m_dismissed;
  std::weak_ptr<ProjectSession> m_session;
  sql::TableSubscription m_record;
};

}  // namespace zelk
