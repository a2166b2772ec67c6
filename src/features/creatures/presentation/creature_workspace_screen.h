#pragma once
// The centre pane of a selected creature: the creature sheet for "Sheet",
// otherwise its detail page with the card of the section. Nothing here
// changes data; the sheet is where a creature is edited.
#include "database/project/enums/production_enums.h"

#include <QString>
#include <QWidget>

namespace zelk {

class ProductionPosterView;
class ProviderContainer;
class ProviderWatcher;
struct CreatureWorkspaceRecord;

class CreatureWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  CreatureWorkspaceScreen(ProviderContainer& providers, QString assetId, QString section, QWidget* parent = nullptr);

  QWidget* body() const { return m_body; }

  // "Companion", "Unknown": the category's name with its first letter raised.
  static QString categoryLabel(CreatureCategory category);

 private:
  void refresh();
  QWidget* sheet(const CreatureWorkspaceRecord& record);
  void setBody(QWidget* body);

  ProviderWatcher* m_watcher;
  QString m_assetId;
  QString m_section;
  QWidget* m_body = nullptr;
  ProductionPosterView* m_poster = nullptr;
};

}  // namespace zelk
