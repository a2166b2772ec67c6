#pragma once
// Picks the target and the kind of a new relation. "Create Relation" is
// enabled once a target is chosen.
#include "database/project/enums/asset_relation_type.h"
#include "database/project/tables/assets.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QPushButton;

namespace zelk {

class AddRelationDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit AddRelationDialog(std::vector<db::Asset> candidates, QWidget* parent = nullptr);

  struct Choice {
    QString targetId;
    AssetRelationType type;
  };
  // The pair once accepted; none otherwise.
  std::optional<Choice> choice() const;

 private:
  std::vector<db::Asset> m_candidates;
  QComboBox* m_target;
  QComboBox* m_type;
  QPushButton* m_create;
};

}  // namespace zelk
