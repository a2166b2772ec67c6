#pragma once
// The relations of one asset to other assets of the project: open the asset
// at the other end, add a relation, delete one. Every change runs as an
// undoable relation command through the project's command bus.
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QPushButton;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
struct RelationDisplayItem;

class RelationSection final : public QWidget {
  Q_OBJECT

 public:
  RelationSection(ProviderContainer& providers, QString assetId, QWidget* parent = nullptr);

  const QString& assetId() const { return m_assetId; }

  // What the header's button, a row and its delete button do.
  QCoro::Task<void> addRelation();
  QCoro::Task<void> openRelated(RelationDisplayItem item);
  QCoro::Task<void> deleteRelation(RelationDisplayItem item);

 private:
  void refresh();

  QString m_assetId;
  ProviderWatcher* m_watcher;
  QVBoxLayout* m_body;
};

}  // namespace zelk
