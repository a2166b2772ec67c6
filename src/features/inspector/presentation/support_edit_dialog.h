#pragma once
// Adds or edits one support relationship of a character. When editing, the
// supported asset and the novel (the relationship's key) cannot change.
#include "features/narrative/domain/support_relationship.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zelk {

struct SupportChoice {
  QString id;
  QString name;
};

class SupportEditDialog final : public QDialog {
  Q_OBJECT

 public:
  struct Options {
    QString characterId;
    std::vector<SupportChoice> characters;
    std::vector<SupportChoice> groups;
    std::vector<SupportChoice> novels;
    std::optional<SupportRelationship> editing;
    QString blockingMessage;
  };

  explicit SupportEditDialog(Options options, QWidget* parent = nullptr);

  // The relationship once "Save Support" was pressed; none otherwise.
  const std::optional<SupportRelationship>& relationship() const { return m_result; }

 private:
  void save();
  void updateSaveState();

  Options m_options;
  QComboBox* m_supported;
  QComboBox* m_novel;
  QComboBox* m_type;
  QComboBox* m_duration;
  QComboBox* m_status;
  QLineEdit* m_purpose;
  QLineEdit* m_separation;
  QPushButton* m_save;
  std::optional<SupportRelationship> m_result;
};

}  // namespace zelk
