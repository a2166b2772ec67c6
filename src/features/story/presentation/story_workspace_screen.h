#pragma once
// The novel workspace: a chapter tree, the scene draft editor with durable
// autosave and its save state, the recovery of drafts a crash left in the
// journal, writer tools and focus mode. One screen per story ("story-<id>").
//
// Every input but the story id, the section and onSelectSection is absent
// without an open project session; controls that need one are hidden.
#include "features/bible/domain/bible_models.h"
#include "features/bible/domain/lore_catalog_index.h"
#include "features/narrative/application/story_cast_loader.h"
#include "features/novel_workspaces/domain/workspace_archive_models.h"
#include "features/novel_workspaces/domain/workspace_projection.h"
#include "features/story/application/durable_autosave_coordinator.h"
#include "features/story/data/story_repository_impl.h"
#include "features/story/domain/draft_save_state.h"
#include "features/story/domain/story_models.h"

#include "core/async/event_stream.h"
#include "project_store/persistence/pending_draft_entry.h"

#include <QFrame>
#include <QPointer>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace zelk {

class CharacterQuickRefPanel;
class ReadingTextEdit;
class ZelkLoadFailure;
class Clock;
class DurableDraftJournal;
class FocusWritingSession;
class LoreLinkMenu;
class NovelSearchPanel;
class SceneSnapshotsPanel;
class StoryExportPanel;
class ThemedLabel;
class TimerSource;

struct StoryWorkspaceInputs {
  QString storyId;
  QString section = QStringLiteral("Manuscript");
  std::shared_ptr<StoryRepositoryImpl> repository;
  std::shared_ptr<DurableDraftJournal> draftJournal;
  QString exportDirectory;
  // The package holding `exportDirectory`: exports write nothing through a
  // link inside it.
  QString packageRoot;
  // Present with the project's paths: adding chapters and scenes. Each
  // gives the new id once its row is written.
  std::function<QCoro::Task<QString>(int chapterNumber, QString title)> createChapter;
  std::function<QCoro::Task<QString>(QString chapterId, int sceneNumber, QString title)> createScene;
  // The lore catalogue of the project and the creation of a missing entity
  // (the manuscript's lore links).
  std::function<std::vector<LoreEntityRef>()> loadLoreCatalog;
  std::function<QCoro::Task<LoreEntityRef>(QString name)> createLoreEntity;
  // The novel's cast, most important first.
  std::function<QCoro::Task<std::vector<StoryCastEntry>>(QString storyId)> loadCast;
  std::function<void(const QString& sceneId, const QString& title)> onOpenSceneTimeline;
  std::function<void(const QString& characterId)> onOpenCharacter;
  std::function<void(const QString& section)> onSelectSection;
  // The novel workspace archive. Without `exportWorkspace` or
  // `importWorkspace` its button is not shown.
  std::function<QCoro::Task<std::optional<WorkspaceExportOptions>>(QWidget* context)> chooseExportOptions;
  std::function<QCoro::Task<QString>(QString storyId, WorkspaceExportOptions options, QString folder)>
      exportWorkspace;
  std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> pickImportArchive;
  std::function<QCoro::Task<std::shared_ptr<const WorkspaceArchivePreflight>>(QString file)> preflightArchive;
  // Shown the preflight, whose character representation it reads.
  std::function<QCoro::Task<std::optional<WorkspaceImportOptions>>(
      QWidget* context, std::shared_ptr<const WorkspaceArchivePreflight> preflight)>
      chooseImportOptions;
  std::function<QCoro::Task<WorkspaceRestoreResult>(QString file, WorkspaceImportOptions options,
                                                    std::shared_ptr<const WorkspaceArchivePreflight> preflight)>
      importWorkspace;
  // The characters linked to the novel ("Outline" and "Planning"), and the
  // link of one more (nothing when cancelled or failed).
  std::function<QCoro::Task<WorkspaceProjection>(QString novelWorkspaceId)> loadProjection;
  std::function<QCoro::Task<std::optional<WorkspaceProjection>>(QWidget* context, QString novelWorkspaceId)>
      linkCharacterToNovel;
  // Replaces the repository's novel search (tests hold its slices); a search
  // stops early once `overtaken` holds.
  std::function<QCoro::Task<std::vector<NovelSearchResult>>(QString query, std::function<bool()> overtaken)>
      searchNovel;
  // Replaces the repository's draft save (tests hold or fail saves).
  DurableAutosaveCoordinator::Save saveDraft;
  // Registers the editor's final save with the session's close; the close
  // awaits it before the database closes and stops when it fails. `unsaved`
  // tells whether an edit is not yet stored; `changed` is called when that
  // may have changed.
  std::function<StreamSubscription(std::function<QCoro::Task<void>()> flush, std::function<bool()> unsaved)>
      registerFlush;
  std::function<void()> unsavedEditsChanged;
  // Tells the session, for an end that cannot wait for the final save, the
  // edits not yet stored, as scene and text.
  std::function<StreamSubscription(std::function<std::vector<std::pair<QString, QString>>()> describe)>
      registerUnsavedTexts;
  // When the screen goes, an edit not yet saved nor journaled is handed to
  // the session at once with a way to save it (and released again when the
  // screen's final save stores it after all); the scene opened again takes
  // it back.
  // True when the session took it.
  std::function<bool(QString sceneId, QString content, std::function<QCoro::Task<void>()> save)> holdUnkeptDraft;
  std::function<void(QString sceneId, QString content)> releaseHeldDraft;
  std::function<std::optional<QString>(QString sceneId)> takeHeldDraft;
  // The scene an earlier screen of this story had open: opened in place of
  // the first while the story holds it. `sceneOpened` hears of each scene
  // the editor opens.
  std::function<std::optional<QString>()> lastOpenScene;
  std::function<void(const QString& sceneId)> sceneOpened;
  // The words of the draft on screen as typed, by scene; none once the scene
  // leaves the editor.
  std::function<void(const QString& sceneId, std::optional<std::int64_t> words)> typedWords;
  TimerSource* timers = nullptr;
  const Clock* clock = nullptr;
};

enum class StoryWriterLayout { wide, scrolling };

class StoryWorkspaceScreen final : public QFrame {
  Q_OBJECT

 public:
  // What outlives the widget until its final save (story_workspace_shared.h).
  struct Shared;

  static constexpr int kWideMinWidth = 880;
  static constexpr int kWideMinHeight = 480;
  static constexpr int kFullWidth = 1200;
  // The editor's page in focus mode: the text column and its frame.
  static constexpr int kFocusPageWidth = 860;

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

  // Another section of the same story: the selected scene, the autosave and
  // what was loaded stay.
  void setSection(const QString& section);
  const QString& section() const { return m_in.section; }

  const std::vector<SceneDraftSnapshotInfo>& snapshots() const { return m_snapshots; }
  const QString& restoringSnapshotId() const { return m_restoringSnapshotId; }
  // None before the first search.
  const std::optional<std::vector<NovelSearchResult>>& searchResults() const { return m_searchResults; }
  const std::vector<CharacterQuickRef>& quickRefs() const { return m_quickRefs; }
  bool isLoreMenuShown() const;
  const std::optional<QString>& loreQuery() const { return m_loreQuery; }
  const std::vector<LoreEntityRef>& loreSuggestions() const { return m_loreSuggestions; }
  std::optional<int> effectiveLoreHighlight() const;
  bool isArchiveBusy() const { return m_archiveBusy; }

  void selectScene(const QString& sceneId, const QString& title);
  // The prompts of the tool panels (opened with open()).
  void promptSnapshot();
  void promptRetention();
  void promptNovelSearch();
  void restoreSnapshot(const QString& snapshotId);
  void runNovelSearch(const QString& query);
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
  // Scene tools (story_workspace_tools.cpp).
  void startSceneLoads(const QString& sceneId, int generation);
  QCoro::Task<void> loadSnapshotsFor(QString sceneId, int generation);
  QCoro::Task<void> loadQuickRefsFor(QString sceneId, int generation);
  QCoro::Task<void> recordSnapshot(QString sceneId, QString label);
  // Saves the typed text before a copy of the stored drafts is made; gives
  // why an edit of the scene (of any scene without one) stays unsaved.
  QCoro::Task<std::optional<QString>> saveTypedTextFirst(std::optional<QString> sceneId);
  QCoro::Task<void> applyRetention(QString sceneId, int limit);
  QCoro::Task<void> restoreSnapshotTask(QString sceneId, QString snapshotId);
  QCoro::Task<void> searchTask(QString query, int generation);
  void openSearchResult(const NovelSearchResult& result);
  void showSnapshots();
  void showSearch();
  void showQuickRefs();
  void notify(const QString& text);
  // Lore links (story_workspace_lore.cpp).
  QCoro::Task<void> prefetchLoreCatalog();
  void syncLoreMenu();
  void showLoreMenu();
  void closeLoreMenu();
  void moveLoreHighlight(int step);
  void acceptLoreSuggestion();
  void completeLoreLink(const LoreEntityRef& entity);
  QCoro::Task<void> createLoreEntityFromMenu();
  // Export (story_workspace_tools.cpp).
  QWidget* buildExportPanel();
  void showExport();
  enum class DocumentFormat { markdown, txt, docx };
  QCoro::Task<void> exportDocument(DocumentFormat format);
  QCoro::Task<void> exportWorkspaceArchive();
  QCoro::Task<void> importWorkspaceArchive();

  // The writer's widgets and layout (story_workspace_writer.cpp).
  void buildWriter();
  void relayout();
  // Section pages (story_workspace_sections.cpp).
  QWidget* buildSectionPage();
  QCoro::Task<void> loadCastOf(QString storyId);
  void showCast();
  // The chapter tree (story_workspace_chapters.cpp).
  QCoro::Task<void> createChapterTask(int number, QString title);
  QCoro::Task<void> createSceneTask(QString chapterId, int number, QString title);
  void reloadHierarchy();
  void showHierarchy();
  void scheduleAutoSelect();
  void autoSelect();
  // The editor takes the keyboard unless a text field holds it.
  void takeUnclaimedTyping();
  void onTreeClicked(QTreeWidgetItem* item);
  // The scene draft and its recovery (story_workspace_drafts.cpp).
  void onEditorChanged();
  void handleEdit(const QString& text);
  void setEditorText(const QString& text, bool caretAtEnd);
  QCoro::Task<void> loadDraft(QString sceneId, int generation);
  QCoro::Task<void> loadPendingDrafts();
  QCoro::Task<void> restorePending(PendingDraftEntry entry);
  QCoro::Task<void> discardPending(PendingDraftEntry entry);
  // Asked first where the recovered or the stored draft would go for good.
  QCoro::Task<void> restoreWhenConfirmed(PendingDraftEntry entry);
  QCoro::Task<void> discardWhenConfirmed(PendingDraftEntry entry);
  void rebuildRecovery();
  // How the recovery names a scene: its title where the structure knows it.
  QString sceneName(const QString& sceneId) const;
  void refreshSaveState();
  // The editor's count for `text`, told on as the selected scene's typed words.
  void showWordCount(const QString& text);
  // Focus mode's toggle (story_workspace_screen.cpp).
  void refreshFocus();

  StoryWorkspaceInputs m_in;
  std::shared_ptr<Shared> m_shared;
  StoryWriterLayout m_layout = StoryWriterLayout::scrolling;
  std::optional<StoryHierarchy> m_hierarchy;
  // Why the last load failed while no tree was shown; empty otherwise.
  std::exception_ptr m_hierarchyFailure;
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
  std::vector<SceneDraftSnapshotInfo> m_snapshots;
  QString m_restoringSnapshotId;
  std::optional<QString> m_lastSaveError;
  std::optional<std::vector<NovelSearchResult>> m_searchResults;
  int m_searchGeneration = 0;
  std::vector<CharacterQuickRef> m_quickRefs;
  std::optional<LoreCatalogIndex> m_loreCatalog;
  std::optional<QString> m_loreQuery;
  std::vector<LoreEntityRef> m_loreSuggestions;
  std::optional<LoreEntityRef> m_loreExactMatch;
  int m_loreHighlight = 0;
  std::optional<int> m_loreHover;
  bool m_creatingLoreEntity = false;
  bool m_archiveBusy = false;
  QPointer<LoreLinkMenu> m_loreMenu;
  QVBoxLayout* m_outer = nullptr;
  QWidget* m_sectionPage = nullptr;
  SceneSnapshotsPanel* m_snapshotsView = nullptr;
  StoryExportPanel* m_exportView = nullptr;
  NovelSearchPanel* m_searchView = nullptr;
  CharacterQuickRefPanel* m_quickRefView = nullptr;
  QWidget* m_searchCard = nullptr;
  QWidget* m_quickRefCard = nullptr;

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
  ZelkLoadFailure* m_treeFailure = nullptr;
  QWidget* m_editorPanel = nullptr;
  QLabel* m_editorHeading = nullptr;
  QPushButton* m_timelineButton = nullptr;
  ReadingTextEdit* m_editor = nullptr;
  QLabel* m_wordCount = nullptr;
  QLabel* m_saveLabel = nullptr;
  QWidget* m_errorBanner = nullptr;
  QLabel* m_errorText = nullptr;
  QWidget* m_toolPanel = nullptr;
  QWidget* m_rail = nullptr;
  std::vector<QPushButton*> m_toolButtons;
};

}  // namespace zelk
