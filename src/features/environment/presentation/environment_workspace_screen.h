#pragma once
// The centre pane of a selected environment: its sheet for "Sheet",
// otherwise a read-only detail page with a wide preview and five fact
// cards. There is no loading or error view: a missing environment shows
// its id as the title and "—" in every row.
#include <QString>
#include <QWidget>

namespace zelk {

class ProductionPosterView;
class ProviderContainer;
class ProviderWatcher;

class EnvironmentWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  EnvironmentWorkspaceScreen(ProviderContainer& providers, QString assetId, QString section,
                             QWidget* parent = nullptr);

  QWidget* body() const { return m_body; }

 private:
  void refresh();
  void setBody(QWidget* body);

  ProviderWatcher* m_watcher;
  QString m_assetId;
  QString m_section;
  QWidget* m_body = nullptr;
  ProductionPosterView* m_poster = nullptr;
};

}  // namespace zelk
