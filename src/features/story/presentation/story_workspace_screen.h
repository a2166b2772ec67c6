#pragma once
// The novel workspace: a chapter tree, the scene draft editor with durable
// autosave and its save state, the recovery of drafts a crash left in the
// journal, writer tools and focus mode. One screen per story ("story-<id>").
//
// Every input but the story id, the section and onSelectSection is absent
// without an open project session; controls that need one are hidden.
#include "features/bible/domain/bible_models.h"
#include "features/narrative/application/story_cast_loader.h"
#include "features/story/application/durable_autosave_coordinator.h"
#include "features/story/domain/draft_save_state.h"
#include "features/story/domain/story_models.h"

#include "core/persistence/pending_draft_entry.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace zelk {

class Clock;
class DurableDraftJournal;
class FocusWritingSession;
class StoryRepositoryImpl;
class ThemedLabel;
class TimerSource;

struct StoryWorkspaceInputs {
  QString storyId;
  QString section = QStringLiteral("Manuscript");
  std::shared_ptr<StoryRepositoryImpl> repository;
  std::shared_ptr<DurableDraftJournal> draftJournal;
  QString exportDirectory;
  // Present with the project's paths: adding chapters and scenes.
  std::function<QString(int chapterNumber, const QString& title)> createChapter;
  std::function<QString(const QString& chapterId, int sceneNumber, const QString& title)> createScene;
  // The lore catalogue of the project and the creation of a missing entity
  // (the manuscript's lore links).
  std::function<std::vector<LoreEntityRef>()> loadLoreCatalog;
  std::function<LoreEntityRef(const QString& name)> createLoreEntity;
  // The novel's cast, most important first.
  std::function<QCoro::Task<std::vector<StoryCastEntry>>(QString storyId)> loadCast;
  std::function<void(const QString& sceneId, const QString& title)> onOpenSceneTimeline;
  std::function<void(const QString& characterId)> onOpenCharacter;
  std::function<void(const QString& section)> onSelectSection;
  // Replaces the repository's draft save (tests hold or fail saves).
  DurableAutosaveCoordinator::Save saveDraft;
  TimerSource* timers = nullptr;
  const Clock* clock = nullptr;
};

enum class StoryWriterLayout { wide, scrolling };

class StoryWorkspaceScreen final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kWideMinWidth = 880;
  static constexpr int kWideMinHeight = 480;
  static constexpr int kFullWidth = 1200;

  explicit StoryWorkspaceScreen(StoryWorkspaceInputs inputs, QWidget* parent = nullptr);
  ~StoryWorkspaceScreen() override;

  // The writer's layout for the space it is given; an unbounded height is
  // std::nullopt.
  static StoryWriterLayout chooseLayout(int width, std::optional<int> height, bool focusActive);
  // Editor lines of the scrolling workspace's wide body for a window height.
  static int editorLinesForWindowHeight(int windowHeight);
  static int wordCount(const QString& text);

  StoryWriterLayout layout() const { return m_layout; }
  const std::optional<QString>& selectedSceneId() const { return m_selectedSceneId; }
  const DraftSaveState& saveState() const { return m_saveState; }
  const std::vector<PendingDraftEntry>& pendingDrafts() const { return m_pendingDrafts; }
  const std::optional<QString>& openWriterTool() const { return m_openTool; }
  const FocusWritingSession* focusSession() const { return m_focus.get(); }
  bool isFocusActive() const;
  // None while the cast is loading.
  const std::optional<std::vector<StoryCastEntry>>& cast() const { return m_cast; }

  void selectScene(const QString& sceneId, const QString& title);
  // Starts adding through the title dialog (opened with open()).
  void addChapter();
  void addScene(const QString& chapterId);
  void toggleWriterTool(const QString& name);
  void toggleFocus();
  void handleFocusEscape();

 Q_SIGNALS:
  void hierarchyShown();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Shared;

  void buildWriter();
  QWidget* buildSectionPage();
  void relayout();
  void reloadHierarchy();
  void showHierarchy();
  void scheduleAutoSelect();
  void autoSelect();
  void onEditorChanged();
  void handleEdit(const QString& text);
  void setEditorText(const QString& text, bool caretAtEnd);
  QCoro::Task<void> loadDraft(QString sceneId, int generation);
  QCoro::Task<void> loadPendingDrafts();
  QCoro::Task<void> restorePending(PendingDraftEntry entry);
  QCoro::Task<void> discardPending(PendingDraftEntry entry);
  void rebuildRecovery();
  void refreshSaveState();
  void refreshFocus();
  void onTreeClicked(QTreeWidgetItem* item);
  QCoro::Task<void> loadCastOf(QString storyId);
  void showCast();

  StoryWorkspaceInputs m_in;
  std::shared_ptr<Shared> m_shared;
  StoryWriterLayout m_layout = StoryWriterLayout::scrolling;
  std::optional<StoryHierarchy> m_hierarchy;
  bool m_hierarchyFailed = false;
  std::optional<QString> m_selectedSceneId;
  std::optional<QString> m_selectedSceneTitle;
  int m_loadGeneration = 0;
  bool m_autoSelectScheduled = false;
  bool m_settingText = false;
  DraftSaveState m_saveState;
  std::optional<QString> m_lastEditedSceneId;
  QString m_lastEditedText;
  std::vector<PendingDraftEntry> m_pendingDrafts;
  bool m_recoveryBusy = false;
  std::optional<QString> m_openTool;
  std::unique_ptr<FocusWritingSession> m_focus;
  std::optional<std::vector<StoryCastEntry>> m_cast;
  QString m_castStoryId;
  QVBoxLayout* m_castList = nullptr;

  QScrollArea* m_scroll = nullptr;
  QWidget* m_content = nullptr;
  QVBoxLayout* m_column = nullptr;
  ThemedLabel* m_title = nullptr;
  QPushButton* m_focusToggle = nullptr;
  QWidget* m_recoveryPanel = nullptr;
  QVBoxLayout* m_recoveryList = nullptr;
  QBoxLayout* m_body = nullptr;
  QWidget* m_bodyHost = nullptr;
  QWidget* m_chaptersPanel = nullptr;
  QTreeWidget* m_tree = nullptr;
  QLabel* m_treeMessage = nullptr;
  QWidget* m_editorPanel = nullptr;
  QLabel* m_editorHeading = nullptr;
  QPushButton* m_timelineButton = nullptr;
  QPlainTextEdit* m_editor = nullptr;
  QLabel* m_wordCount = nullptr;
  QLabel* m_saveLabel = nullptr;
  QWidget* m_errorBanner = nullptr;
  QLabel* m_errorText = nullptr;
  QWidget* m_toolPanel = nullptr;
  QLabel* m_toolTitle = nullptr;
  QWidget* m_rail = nullptr;
  std::vector<QPushButton*> m_toolButtons;
};

// The title prompt for a new chapter or scene: "Cancel" or "Create", which
// gives the field's text trimmed.
class StoryStructureTitleDialog final : public QDialog {
  Q_OBJECT

 public:
  StoryStructureTitleDialog(const QString& title, const QString& initialText, QWidget* parent = nullptr);
  QString titleText() const;
  QLineEdit* field() const { return m_field; }

 private:
  QLineEdit* m_field = nullptr;
};

}  // namespace zelk
