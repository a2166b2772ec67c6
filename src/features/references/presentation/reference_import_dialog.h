#pragma once
// Collects one reference file's import: where it is, its name, owner, type,
// priority, primary flag and description. It checks the two required fields
// and closes with a draft; files and the database are the caller's business.
#include "features/references/domain/reference_import_draft.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace zelk {

class ReferenceImportDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kColumnWidth = 460;

  explicit ReferenceImportDialog(QWidget* parent = nullptr);

  // What "Import" does: shows the errors of blank required fields and stays
  // open, or accepts with the draft.
  void submit();
  // Set once accepted.
  const std::optional<ReferenceImportDraft>& draft() const { return m_draft; }

 private:
  QLineEdit* m_sourcePath;
  QLabel* m_sourcePathError;
  QLineEdit* m_name;
  QLabel* m_nameError;
  QLineEdit* m_ownerAssetId;
  QComboBox* m_type;
  QLineEdit* m_priority;
  QLineEdit* m_description;
  QCheckBox* m_primary;
  std::optional<ReferenceImportDraft> m_draft;
};

}  // namespace zelk
