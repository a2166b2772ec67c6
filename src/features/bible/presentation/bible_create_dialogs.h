#pragma once
// The bible page's create dialogs: a new faction (name and ideology, made on
// save) and a new relationship between two characters (only chosen here).
#include "database/project/project_database_handle.h"
#include "database/project/enums/asset_relation_type.h"
#include "database/project/tables/characters.h"
#include "features/bible/domain/bible_models.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zelk {

class ProjectDatabase;
class ThemedLabel;

class CreateFactionDialog final : public QDialog {
 public:
  // The created faction is left in `created`, which outlives the dialog.
  CreateFactionDialog(ProjectDatabase& database, QString projectId,
                      std::shared_ptr<std::optional<FactionModel>> created, QWidget* parent);

 protected:
  // Not while the faction is being made.
  void reject() override;

 private:
  void submit();
  static QCoro::Task<void> submitIn(QPointer<CreateFactionDialog> self, ProjectDatabaseHandle database, QString name,
                                    QString projectId, QString ideology,
                                    std::shared_ptr<std::optional<FactionModel>> created);
  void setBusy(bool busy);

  ProjectDatabaseHandle m_database;
  QString m_projectId;
  QLineEdit* m_name;
  QLineEdit* m_ideology;
  ThemedLabel* m_error;
  QPushButton* m_cancel;
  QPushButton* m_save;
  bool m_busy = false;
  std::shared_ptr<std::optional<FactionModel>> m_created;
};

class CreateRelationshipDialog final : public QDialog {
 public:
  struct Choice {
    QString sourceId;
    QString targetId;
    AssetRelationType type;
  };

  // The choice is left in `choice`, which outlives the dialog.
  CreateRelationshipDialog(const std::vector<db::Character>& characters, std::shared_ptr<std::optional<Choice>> choice,
                           QWidget* parent);

 private:
  bool ready() const;
  void update();

  QComboBox* m_source;
  QComboBox* m_target;
  QComboBox* m_type;
  QPushButton* m_create;
  std::shared_ptr<std::optional<Choice>> m_choice;
};

}  // namespace zelk
