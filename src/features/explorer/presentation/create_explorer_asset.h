#pragma once
// Creates an asset of any kind the explorer lists from a small dialog, in
// the open project, and selects it. The explorer's "Create Asset" button
// starts it with a free choice of type; the centre pane's empty states
// start it with a fixed type.
#include "core/domain/asset_type.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zelk {

class ProviderContainer;

// The types the dialog offers, in its order, with their labels.
const std::vector<std::pair<AssetType, QString>>& explorerCreatableTypes();
// The creature categories' names, in their order.
const QStringList& creatureCategoryNames();

// The dialog "Create Asset". "Create" closes it only with a name that is not
// blank once trimmed.
class CreateExplorerAssetDialog final : public QDialog {
  Q_OBJECT

 public:
  CreateExplorerAssetDialog(std::optional<AssetType> fixedType, QWidget* parent);

  AssetType type() const { return m_type; }
  QString name() const { return m_name; }
  QString category() const;

 private:
  void showTypeFields();

  AssetType m_type;
  QString m_name;
  QComboBox* m_typeBox = nullptr;
  QComboBox* m_categoryBox = nullptr;
  QWidget* m_categoryField = nullptr;
  QLineEdit* m_nameField = nullptr;
};

// Never fails to its caller: a failed creation shows "Aset gagal dibuat.
// Periksa akses penyimpanan dan coba lagi." in `context`'s window while
// `context` is still there. Nothing is created or selected when the open
// project changed or closed meanwhile, or `context` is gone.
QCoro::Task<void> createExplorerAsset(QWidget* context, ProviderContainer& providers,
                                      std::optional<AssetType> fixedType = std::nullopt);

}  // namespace zelk
