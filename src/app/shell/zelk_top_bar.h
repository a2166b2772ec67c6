#pragma once
// The single bar at the top of the desktop shell: logo, back, the open
// project's chip, three destinations, then build label, save state, undo,
// redo, project search, layout actions and the three menus. It decides
// nothing itself: menu choices go back to the shell as keys. The shell
// builds a new bar whenever what it shows changes.
#include "project_store/commands/project_mutation_state.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;

namespace zelk {

// What the bar shows about the open project.
struct ProjectContextSummary {
  QString projectName;
};

struct ZelkTopBarInputs {
  std::function<void()> back;
  std::optional<QString> backLabel;
  std::function<void(const QString& key)> navigate;
  std::function<void()> logOut;
  std::function<void()> undo;
  std::function<void()> redo;
  bool canUndo = false;
  bool canRedo = false;
  std::optional<ProjectMutationState> mutationState;
  // An editor holds an edit not yet in the database.
  bool unsavedEdits = false;
  // Saves from the save-state chip.
  std::function<void()> save;
  std::function<void()> search;
  std::optional<ProjectContextSummary> project;
  // Owned by the bar once given.
  QWidget* layoutActions = nullptr;
  int height = 32;
};

class ZelkTopBar final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kFullLogoMinWidth = 1500;
  static constexpr int kFullLogoBoxWidth = 230;
  static constexpr int kMarkLogoBoxWidth = 40;
  static constexpr int kLeftInset = 16;
  static constexpr int kRightInset = 4;
  static inline const QString kSaved = QStringLiteral("Tersimpan");
  static inline const QString kUnsaved = QStringLiteral("Belum tersimpan");

  explicit ZelkTopBar(ZelkTopBarInputs inputs, QWidget* parent = nullptr);

  bool showsFullLogo() const { return m_fullLogo; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QToolButton* iconButton(const QString& objectName, const QString& icon, const QString& tooltip,
                          std::function<void()> onPressed);
  QToolButton* menuButton(const QString& objectName, const QString& icon, const QString& label,
                          const QString& tooltip);
  QMenu* addMenu(QToolButton* button);
  void addProjectChip(QBoxLayout* row);
  void addSaveChip(QBoxLayout* row);
  void addAiStudioMenu(QBoxLayout* row);
  void addOptionalToolsMenu(QBoxLayout* row);
  void addAccountMenu(QBoxLayout* row);
  void chooseKey(const QString& key);
  void updateLogo();
  void updateBuildLabel();

  ZelkTopBarInputs m_inputs;
  QWidget* m_logoBox = nullptr;
  QWidget* m_fullLogoView = nullptr;
  QWidget* m_markLogoView = nullptr;
  bool m_fullLogo = false;
  QScrollArea* m_strip = nullptr;
  QLabel* m_build = nullptr;
};

}  // namespace zelk
