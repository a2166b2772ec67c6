#pragma once
// The reference library body: an app bar with the import button, a search
// field and a type filter, the filter card beside a wide body, and the grid
// of reference cards (or "No references found"). It works only on the list
// and the two actions it is given; either action may be absent.
#include "database/project/models/reference_model.h"
#include "features/references/domain/reference_import_draft.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace zelk {

class ReferenceCardDelegate;
class ReferenceListModel;
class ReferenceImportDialog;

// "Reference Library", 56 high, with `action` at its right end when given.
QWidget* makeReferenceLibraryAppBar(QWidget* action = nullptr);

class ReferenceLibraryScreen final : public QWidget {
  Q_OBJECT

 public:
  using ImportAction = std::function<QCoro::Task<void>(const ReferenceImportDraft&)>;
  using SetPrimaryAction = std::function<QCoro::Task<void>(const ReferenceModel&)>;

  static constexpr int kCompactBelow = 700;
  static constexpr int kCompactTileWidth = 190;
  static constexpr int kTileWidth = 240;
  static constexpr int kFilterCardWidth = 190;
  static constexpr int kSearchWidth = 420;

  explicit ReferenceLibraryScreen(QWidget* parent = nullptr);

  // The list in the order to show; file paths resolved.
  void setReferences(std::vector<ReferenceModel> references);
  void setActions(ImportAction importAction, SetPrimaryAction setPrimaryAction);

  // What the import button does; the dialog is open (window-modal) when this
  // returns, or null when there is no import action.
  ReferenceImportDialog* openImportDialog();

  bool isCompact() const { return m_compact; }
  ReferenceListModel* model() const { return m_model; }
  QListView* grid() const { return m_grid; }
  // The delegate's size of one grid cell.
  QSize tileSize() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refilter();
  void updateCompact();
  void updateTiles();
  void runImport(const ReferenceImportDraft& draft);
  void runSetPrimary(int row);
  void notify(const QString& text);
  static QCoro::Task<void> reportImport(QPointer<ReferenceLibraryScreen> screen, QCoro::Task<void> import);

  ImportAction m_importAction;
  SetPrimaryAction m_setPrimaryAction;
  bool m_compact = false;
  QToolButton* m_importButton;
  QWidget* m_filterCard;
  QLineEdit* m_search;
  QComboBox* m_typeFilter;
  QStackedWidget* m_content;
  QLabel* m_empty;
  QListView* m_grid;
  ReferenceListModel* m_model;
  ReferenceCardDelegate* m_delegate;
};

}  // namespace zelk
