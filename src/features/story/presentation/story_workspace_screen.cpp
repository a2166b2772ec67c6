#include "features/story/presentation/story_workspace_screen.h"

#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/errors.h"
#include "core/platform/timer_source.h"
#include "core/time/clock.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "features/novel_workspaces/presentation/workspace_projection_card.h"
#include "features/projects/domain/word_count.h"
#include "features/story/data/story_repository_impl.h"
#include "features/story/domain/focus_writing_session.h"
#include "features/story/presentation/lore_link_menu.h"
#include "features/story/presentation/reading_text_edit.h"
#include "features/story/presentation/story_tool_panels.h"
#include "features/story/presentation/story_workspace_shared.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "shared/widgets/themed_label.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

namespace {

enum TreeRole { kKindRole = Qt::UserRole + 1, kIdRole, kNumberRole };
enum class LineKind { chapter, scene, addScene, addChapter };

const QString kQuickRef = QStringLiteral("Character quick ref");
const QString kNovelSearch = QStringLiteral("Novel search");

// A titled card; with `fill` its content takes the remaining height.
QFrame* panel(const QString& title, QWidget* content, bool fill, QWidget* parent = nullptr) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("_Panel"));
  card->setProperty("panelTitle", title);
  setSurfaceRole(card, QStringLiteral("panelCard"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(8);
  // The light accent where it reads; the light theme's is too pale for text.
  auto* heading = new ThemedLabel(title, 11, QFont::Bold, [](const ZelkPalette& p) { return accentText(p); });
  column->addWidget(heading);
  if (fill) {
    column->addWidget(content, 1);
  } else {
    column->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
  }
  return card;
}

QPushButton* textButton(const QString& text, const QString& key = {}) {
  auto* button = new QPushButton(text);
  button->setFlat(true);
  if (!key.isEmpty()) button->setObjectName(key);
  return button;
}

QString roleLabel(NarrativeRole role) {
  switch (role) {
    case NarrativeRole::protagonist: return QStringLiteral("Protagonist");
    case NarrativeRole::antagonist: return QStringLiteral("Antagonist");
    case NarrativeRole::supporting: return QStringLiteral("Supporting");
    case NarrativeRole::background: return QStringLiteral("Background");
  }
  return {};
}

// A one-pixel rule in the theme's divider colour.
class Divider final : public QWidget {
 public:
  Divider() {
    setObjectName(QStringLiteral("cast-divider"));
    setFixedHeight(1);
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ZelkThemeContext::palette().divider); }
};

// A tree line that draws its selection as a rounded block on the raised
// surface over the line alone, then the line as if unselected.
class SelectedLineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem line(option);
    if (line.state & QStyle::State_Selected) {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing, true);
      painter->setPen(Qt::NoPen);
      painter->setBrush(ZelkThemeContext::palette().surfaceRaised);
      painter->drawRoundedRect(QRectF(line.rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
      painter->restore();
      line.state &= ~QStyle::State_Selected;
    }
    QStyledItemDelegate::paint(painter, line, index);
  }
};

// One member of the cast; a click opens the character when `open` is set.
class CastRow final : public QFrame {
 public:
  CastRow(const StoryCastEntry& entry, std::function<void()> open) : m_open(std::move(open)) {
    setObjectName(QStringLiteral("cast-row-") + entry.characterId);
    if (m_open) setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* icon = new QLabel;
    const auto paintIcon = [icon] {
      icon->setPixmap(ZelkIcons::icon(QStringLiteral("person_outlined"), ZelkThemeContext::palette().textSecondary, 18)
                          .pixmap(18, 18));
    };
    paintIcon();
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, icon, paintIcon);
    line->addWidget(icon);
    auto* name = new ThemedLabel(entry.displayName, 13, QFont::DemiBold,
                                 [](const ZelkPalette& p) { return p.textPrimary; });
    line->addWidget(name, 1);
    QStringList roles;
    for (NarrativeRole role : entry.assignment.roles()) roles << roleLabel(role);
    line->addWidget(new ThemedLabel(roles.isEmpty() ? QStringLiteral("Unspecified") : roles.join(QStringLiteral(", ")),
                                    12, QFont::Normal, [](const ZelkPalette& p) { return p.textSecondary; }));
    column->addLayout(line);
    QStringList about;
    for (const QString& part : {entry.biography, entry.personality}) {
      if (!part.trimmed().isEmpty()) about << part.trimmed();
    }
    if (!about.isEmpty()) {
      column->addWidget(new ClampedText(about.join(QStringLiteral(" · ")), 12, 1.35, 2,
                                        [](const ZelkPalette& p) { return p.textSecondary; }));
    }
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open) {
      m_open();
      return;
    }
    QFrame::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> m_open;
};

const Clock& fallbackClock() {
  static const SystemClock clock;
  return clock;
}

QCoro::Task<void> saveThroughRepository(std::shared_ptr<StoryRepositoryImpl> repository, QString sceneId,
                                        QString content) {
  if (!repository) co_return;
  repository->saveSceneDraft(sceneId, content);
  // The journal entry goes only once the text is on disk.
  co_await repository->whenCommitted();
}

}  // namespace

namespace {

QCoro::Task<void> finishAfterScreen(std::shared_ptr<void> keep, DurableAutosaveCoordinator* autosave,
                                    std::shared_ptr<DurableDraftJournal> journal) {
  try {
    co_await autosave->dispose();
  } catch (...) {
    // Reported through the coordinator's error callback already.
  }
  if (journal) co_await journal->close();
  (void)keep;
}

QCoro::Task<void> flushBeforeClose(std::shared_ptr<void> keep, DurableAutosaveCoordinator* autosave) {
  if (autosave == nullptr) co_return;
  co_await autosave->flush();
  (void)keep;
}

}  // namespace

StoryWorkspaceScreen::StoryWorkspaceScreen(StoryWorkspaceInputs inputs, QWidget* parent)
    : QFrame(parent), m_in(std::move(inputs)), m_shared(std::make_shared<Shared>()) {
  setObjectName(QStringLiteral("story-") + m_in.storyId);
  setFocusPolicy(Qt::StrongFocus);
  m_shared->screen = this;
  m_shared->repository = m_in.repository;
  m_shared->journal = m_in.draftJournal;

  DurableAutosaveCoordinator::Save save = m_in.saveDraft;
  if (!save) {
    std::shared_ptr<StoryRepositoryImpl> repository = m_in.repository;
    save = [repository](QString sceneId, QString content) {
      return saveThroughRepository(repository, std::move(sceneId), std::move(content));
    };
  }
  std::weak_ptr<Shared> weak = m_shared;
  const Clock* clock = m_in.clock != nullptr ? m_in.clock : &fallbackClock();
  DurableAutosaveCoordinator::Callbacks callbacks;
  callbacks.onSaveStarted = [weak](const QString&, const QString&) {
    const auto shared = weak.lock();
    if (!shared || shared->disposed || !shared->screen) return;
    shared->screen->m_saveState = shared->screen->m_saveState.saveStarted();
    shared->screen->refreshSaveState();
  };
  callbacks.onSaved = [weak, clock](const QString& sceneId, const QString& content) {
    const auto shared = weak.lock();
    if (!shared) return;
    Shared::postUnsavedState(weak);
    if (!shared->screen) return;
    StoryWorkspaceScreen* screen = shared->screen;
    const bool matchesLatest = screen->m_lastEditedSceneId != sceneId || screen->m_lastEditedText == content;
    screen->m_saveState = screen->m_saveState.saved(clock->now(), matchesLatest);
    screen->refreshSaveState();
  };
  callbacks.onError = [weak](const QString&, const QString&, std::exception_ptr error) {
    const auto shared = weak.lock();
    if (!shared) return;
    Shared::postUnsavedState(weak);
    if (!shared->screen) return;
    QString message;
    try {
      std::rethrow_exception(error);
    } catch (const ZelkException& e) {
      message = e.message();
    } catch (const std::exception& e) {
      message = QString::fromUtf8(e.what());
    } catch (...) {
      message = QStringLiteral("unknown error");
    }
    shared->screen->m_lastSaveError = message;
    shared->screen->m_saveState =
        shared->screen->m_saveState.failed(QStringLiteral("Gagal menyimpan draf: ") + message);
    shared->screen->refreshSaveState();
  };
  TimerSource& timers = m_in.timers != nullptr ? *m_in.timers : TimerSource::system();
  m_shared->autosave = std::make_unique<DurableAutosaveCoordinator>(std::move(save), m_in.draftJournal.get(), timers,
                                                                    std::move(callbacks));
  if (m_in.registerFlush) {
    const auto flush = [weak]() -> QCoro::Task<void> {
      const auto shared = weak.lock();
      if (!shared) return flushBeforeClose(nullptr, nullptr);
      return flushBeforeClose(shared, shared->autosave.get());
    };
    const auto unsaved = [weak] {
      const auto shared = weak.lock();
      return shared && shared->autosave->hasPendingEdits();
    };
    m_shared->closeFlush = m_in.registerFlush(flush, unsaved);
    m_shared->unsavedEditsChanged = m_in.unsavedEditsChanged;
  }

  m_outer = new QVBoxLayout(this);
  m_outer->setContentsMargins(0, 0, 0, 0);
  if (m_in.loadCast && m_castStoryId != m_in.storyId) {
    m_castStoryId = m_in.storyId;
    m_cast.reset();
    async::launchAction(this, QStringLiteral("Muat pemeran"), loadCastOf(m_in.storyId));
  }
  async::launchAction(this, QStringLiteral("Muat katalog lore"), prefetchLoreCatalog());
  const QString section = m_in.section;
  m_in.section.clear();
  setSection(section);
}

void StoryWorkspaceScreen::setSection(const QString& section) {
  if (section == m_in.section) return;
  m_in.section = section;
  closeLoreMenu();
  if (m_sectionPage != nullptr) {
    m_sectionPage->hide();
    m_sectionPage->deleteLater();
    m_sectionPage = nullptr;
    m_castList = nullptr;
    m_snapshotsView = nullptr;
    m_exportView = nullptr;
  }
  if (section == QLatin1String("Manuscript")) {
    if (m_scroll == nullptr) {
      buildWriter();
      m_outer->addWidget(m_scroll);
      async::launchAction(this, QStringLiteral("Muat draft tertunda"), loadPendingDrafts());
      reloadHierarchy();
    }
    m_scroll->show();
    relayout();
  } else {
    if (m_scroll != nullptr) m_scroll->hide();
    m_sectionPage = buildSectionPage();
    m_outer->addWidget(m_sectionPage);
  }
}

StoryWorkspaceScreen::~StoryWorkspaceScreen() {
  if (m_in.typedWords && m_selectedSceneId) m_in.typedWords(*m_selectedSceneId, {});
  closeLoreMenu();
  delete m_loreMenu;
  m_shared->disposed = true;
  m_shared->screen = nullptr;
  // The final save outlives the widget: it holds only the shared part.
  DurableAutosaveCoordinator* autosave = m_shared->autosave.get();
  // Plain launch: the screen is gone; the coordinator reports its own save errors.
  async::launch(finishAfterScreen(m_shared, autosave, m_shared->journal));
}

StoryWriterLayout StoryWorkspaceScreen::chooseLayout(int width, std::optional<int> height, bool focusActive) {
  if (focusActive) return StoryWriterLayout::scrolling;
  if (height && *height >= kWideMinHeight && width >= kWideMinWidth) return StoryWriterLayout::wide;
  return StoryWriterLayout::scrolling;
}

int StoryWorkspaceScreen::editorLinesForWindowHeight(int windowHeight) {
  return std::clamp((windowHeight - 330) / 21, 7, 28);
}

// The status bar's rule, so the two figures agree.
int StoryWorkspaceScreen::wordCount(const QString& text) { return static_cast<int>(countWords(text)); }

bool StoryWorkspaceScreen::isFocusActive() const { return m_focus && m_focus->isActive(); }

QWidget* StoryWorkspaceScreen::buildSectionPage() {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addWidget(new ThemedLabel(m_in.section, 22, QFont::Bold, [](const ZelkPalette& p) { return p.textPrimary; }));
  if (m_in.section == QLatin1String("Lore Links")) {
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    auto* text = new QLabel(QStringLiteral("Lore links are attached from the manuscript with [[name]]. Suggestions use "
                                           "the live project lore catalog."));
    text->setWordWrap(true);
    lines->addWidget(text);
    auto* open = new QPushButton(QStringLiteral("Open Manuscript"));
    open->setObjectName(QStringLiteral("lore-links-open-manuscript"));
    const auto paintOpen = [open] { open->setIcon(ZelkIcons::icon(ZelkIcons::kEdit, ZelkThemeContext::palette().textPrimary, 18)); };
    paintOpen();
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, open, paintOpen);
    connect(open, &QPushButton::clicked, this, [this] {
      if (m_in.onSelectSection) m_in.onSelectSection(QStringLiteral("Manuscript"));
    });
    lines->addWidget(open, 0, Qt::AlignLeft);
    // Filled across the panel: a wrapped text left at its own width is cut.
    column->addWidget(panel(QStringLiteral("LORE LINKS"), box, true));
  } else if (m_in.section == QLatin1String("Cast")) {
    auto* box = new QWidget;
    m_castList = new QVBoxLayout(box);
    m_castList->setContentsMargins(0, 0, 0, 0);
    m_castList->setSpacing(0);
    auto* castPanel = panel(QStringLiteral("CAST"), box, true);
    castPanel->setObjectName(QStringLiteral("story-cast-panel"));
    column->addWidget(castPanel);
    showCast();
  } else if (m_in.section == QLatin1String("Outline") || m_in.section == QLatin1String("Planning")) {
    column->addWidget(panel(QStringLiteral("STORY STRUCTURE"), new QLabel(QStringLiteral("Story → Arc → Chapter → Scene")),
                            false));
    if (m_in.loadProjection) {
      const auto load = m_in.loadProjection;
      const QString novel = m_in.storyId;
      WorkspaceProjectionCard::LinkCallback link;
      if (m_in.linkCharacterToNovel) {
        const auto action = m_in.linkCharacterToNovel;
        const QPointer<StoryWorkspaceScreen> self = this;
        link = [action, self](QString novelId) { return action(self, std::move(novelId)); };
      }
      column->addWidget(new WorkspaceProjectionCard([load, novel] { return load(novel); }, std::move(link)));
    }
  } else if (m_in.section == QLatin1String("Versions")) {
    m_snapshotsView = new SceneSnapshotsPanel;
    m_snapshotsView->onRecord = [this] { promptSnapshot(); };
    m_snapshotsView->onRetention = [this] { promptRetention(); };
    m_snapshotsView->onRestore = [this](const QString& id) { restoreSnapshot(id); };
    auto* card = panel(QStringLiteral("SCENE SNAPSHOTS"), m_snapshotsView, true);
    card->setObjectName(QStringLiteral("story-snapshots-panel"));
    column->addWidget(card);
    showSnapshots();
  } else if (m_in.section == QLatin1String("Export")) {
    auto* card = panel(QStringLiteral("EXPORT NOVEL"), buildExportPanel(), true);
    card->setObjectName(QStringLiteral("story-export-panel"));
    column->addWidget(card);
  }
  column->addStretch(1);
  scroll->setWidget(page);
  return scroll;
}

QCoro::Task<void> StoryWorkspaceScreen::loadCastOf(QString storyId) {
  // A failed load is not this screen's to report: the cast stays as it was
  // and the error reaches the application's handler.
  const auto loader = m_in.loadCast;
  const std::weak_ptr<Shared> weak = m_shared;
  std::vector<StoryCastEntry> cast = co_await loader(storyId);
  const auto shared = weak.lock();
  if (!shared || shared->disposed || !shared->screen) co_return;
  if (m_castStoryId != storyId) co_return;
  m_cast = std::move(cast);
  showCast();
}

void StoryWorkspaceScreen::showCast() {
  if (m_castList == nullptr) return;
  while (QLayoutItem* item = m_castList->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto small = [](const QString& text) {
    auto* label = new ThemedLabel(text, 12, QFont::Normal, [](const ZelkPalette& p) { return p.textSecondary; });
    label->setWordWrap(true);
    return label;
  };
  if (!m_cast) {
    m_castList->addWidget(new QLabel(QStringLiteral("Loading cast…")));
  } else if (m_cast->empty()) {
    m_castList->addWidget(new QLabel(QStringLiteral("No cast assigned to this novel yet.")));
  } else {
    for (const StoryCastEntry& entry : *m_cast) {
      std::function<void()> open;
      if (m_in.onOpenCharacter) {
        const auto action = m_in.onOpenCharacter;
        const QString id = entry.characterId;
        open = [action, id] { action(id); };
      }
      m_castList->addWidget(new CastRow(entry, std::move(open)));
      m_castList->addWidget(new Divider);
    }
  }
  m_castList->addSpacing(8);
  m_castList->addWidget(small(m_in.onOpenCharacter
                                  ? QStringLiteral("Tap a cast member to open their character workspace.")
                                  : QStringLiteral("Roles are edited per novel in the Character Workspace.")));
}

void StoryWorkspaceScreen::buildWriter() {
  m_scroll = new QScrollArea;
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_content = new QWidget;
  auto* column = new QVBoxLayout(m_content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  QString title = m_in.storyId;
  if (m_in.repository) {
    try {
      const std::optional<QString> stored = m_in.repository->getStoryTitle(m_in.storyId);
      if (stored && !stored->isEmpty()) title = *stored;
    } catch (const std::exception&) {
      // The id stands in for a title that cannot be read.
    }
  }
  m_title = new ThemedLabel(QStringLiteral("Story Bible — ") + title, 18, QFont::Bold,
                            [](const ZelkPalette& p) { return p.textPrimary; });
  m_title->setObjectName(QStringLiteral("story-title"));
  header->addWidget(m_title, 1);
  m_focusToggle = textButton(QStringLiteral("Mode Fokus"), QStringLiteral("focus_toggle"));
  m_focusToggle->setIcon(ZelkIcons::icon(QStringLiteral("story_center_focus_strong"), accentText(ZelkThemeContext::palette()), 18));
  connect(m_focusToggle, &QPushButton::clicked, this, &StoryWorkspaceScreen::toggleFocus);
  header->addWidget(m_focusToggle, 0, Qt::AlignLeft);
  column->addLayout(header);

  auto* recovery = new QWidget;
  m_recoveryList = new QVBoxLayout(recovery);
  m_recoveryList->setContentsMargins(0, 0, 0, 0);
  m_recoveryPanel = panel(QStringLiteral("DRAFT RECOVERY"), recovery, true);
  m_recoveryPanel->setObjectName(QStringLiteral("draft-recovery-panel"));
  m_recoveryPanel->hide();
  column->addWidget(m_recoveryPanel);

  m_bodyHost = new QWidget;
  m_body = new QBoxLayout(QBoxLayout::LeftToRight, m_bodyHost);
  m_body->setContentsMargins(0, 0, 0, 0);
  m_body->setSpacing(12);

  auto* treeBox = new QWidget;
  auto* treeColumn = new QVBoxLayout(treeBox);
  treeColumn->setContentsMargins(0, 0, 0, 0);
  m_tree = new QTreeWidget;
  m_tree->setObjectName(QStringLiteral("story-chapter-tree"));
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(false);
  m_tree->setIndentation(24);
  m_tree->setUniformRowHeights(true);
  m_tree->setFrameShape(QFrame::NoFrame);
  // The selected scene stands on the raised surface, not the accent, drawn
  // by its line's delegate: a style-sheet background of the line would also
  // fill its indent as a block of its own.
  m_tree->setItemDelegate(new SelectedLineDelegate(m_tree));
  const auto paintTree = [this] {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    m_tree->setStyleSheet(QStringLiteral("QTreeWidget { background: transparent; }"
                                         "QTreeWidget::item:selected { background: transparent; color: %1; }")
                              .arg(palette.textPrimary.name()));
  };
  paintTree();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, m_tree, paintTree);
  connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { onTreeClicked(item); });
  connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { onTreeClicked(item); });
  m_treeMessage = new QLabel(QStringLiteral("Memuat struktur story..."));
  m_treeMessage->setObjectName(QStringLiteral("story-tree-message"));
  m_treeMessage->setWordWrap(true);
  // In place of the tree, where its first line would stand.
  m_treeMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  treeColumn->addWidget(m_treeMessage);
  treeColumn->addWidget(m_tree, 1);
  m_chaptersPanel = panel(QStringLiteral("CHAPTERS"), treeBox, true);
  m_chaptersPanel->setObjectName(QStringLiteral("story-chapters-panel"));

  auto* editorBox = new QWidget;
  auto* editorColumn = new QVBoxLayout(editorBox);
  editorColumn->setContentsMargins(0, 0, 0, 0);
  m_editorHeading = new QLabel(QStringLiteral("Select a scene to start writing"));
  m_editorHeading->setObjectName(QStringLiteral("scene-editor-heading"));
  QFont headingFont = m_editorHeading->font();
  headingFont.setWeight(QFont::DemiBold);
  m_editorHeading->setFont(headingFont);
  editorColumn->addWidget(m_editorHeading);
  m_timelineButton = textButton(asWrittenOnButton(QStringLiteral("Scene & timeline")), QStringLiteral("scene-timeline-button"));
  m_timelineButton->hide();
  connect(m_timelineButton, &QPushButton::clicked, this, [this] {
    if (m_in.onOpenSceneTimeline && m_selectedSceneId) {
      m_in.onOpenSceneTimeline(*m_selectedSceneId, m_selectedSceneTitle.value_or(QStringLiteral("Scene")));
    }
  });
  editorColumn->addWidget(m_timelineButton, 0, Qt::AlignLeft);
  m_editor = new ReadingTextEdit;
  m_editor->setObjectName(QStringLiteral("scene-draft-editor"));
  m_editor->setPlaceholderText(QStringLiteral("Tulis draft scene di sini..."));
  connect(m_editor, &QPlainTextEdit::textChanged, this, &StoryWorkspaceScreen::onEditorChanged);
  editorColumn->addWidget(m_editor, 1);
  auto* status = new QHBoxLayout;
  m_wordCount = new QLabel(QStringLiteral("0 kata"));
  m_wordCount->setObjectName(QStringLiteral("word_count_label"));
  m_saveLabel = new QLabel;
  m_saveLabel->setObjectName(QStringLiteral("autosave_label"));
  status->addWidget(m_wordCount);
  status->addStretch(1);
  status->addWidget(m_saveLabel);
  editorColumn->addLayout(status);
  m_errorBanner = new QFrame;
  m_errorBanner->setObjectName(QStringLiteral("autosave_error_banner"));
  auto* bannerRow = new QHBoxLayout(m_errorBanner);
  m_errorText = new QLabel;
  m_errorText->setWordWrap(true);
  // The warning tint behind the warning's text variant, which reads on it.
  const auto paintBanner = [this] {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    m_errorBanner->setStyleSheet(
        QStringLiteral("#autosave_error_banner { border: 1px solid %1; border-radius: 6px; background: %2; }")
            .arg(palette.warning.name(), withAlpha(palette.warning, 0.12).name(QColor::HexArgb)));
    m_errorText->setStyleSheet(QStringLiteral("color: %1;").arg(warningText(palette).name()));
  };
  paintBanner();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, m_errorText, paintBanner);
  bannerRow->addWidget(m_errorText, 1);
  auto* retry = textButton(QStringLiteral("Simpan ulang"), QStringLiteral("autosave_retry_button"));
  // Plain launch: save errors reach the autosave banner through the coordinator.
  connect(retry, &QPushButton::clicked, this, [this] { async::launch(m_shared->autosave->saveNow()); });
  bannerRow->addWidget(retry);
  m_errorBanner->hide();
  editorColumn->addWidget(m_errorBanner);
  m_editorPanel = panel(QStringLiteral("SCENE EDITOR"), editorBox, true);
  m_editorPanel->setObjectName(QStringLiteral("story-editor-panel"));

  // The writer tools: one at a time in the wide writer, both in the scrolling one.
  m_toolPanel = new QWidget;
  m_toolPanel->setObjectName(QStringLiteral("story-tool-panel"));
  auto* toolColumn = new QVBoxLayout(m_toolPanel);
  toolColumn->setContentsMargins(0, 0, 0, 0);
  toolColumn->setSpacing(12);
  m_quickRefView = new CharacterQuickRefPanel;
  m_quickRefCard = panel(QStringLiteral("CHARACTER QUICK REF"), m_quickRefView, true);
  m_quickRefCard->setObjectName(QStringLiteral("story-quick-ref-panel"));
  m_searchView = new NovelSearchPanel;
  m_searchView->onSearch = [this] { promptNovelSearch(); };
  m_searchView->onOpen = [this](const NovelSearchResult& result) { openSearchResult(result); };
  m_searchCard = panel(QStringLiteral("NOVEL SEARCH"), m_searchView, true);
  m_searchCard->setObjectName(QStringLiteral("story-search-panel"));
  toolColumn->addWidget(m_quickRefCard, 1);
  toolColumn->addWidget(m_searchCard, 1);
  m_toolPanel->hide();
  showQuickRefs();
  showSearch();

  m_rail = new QFrame;
  m_rail->setObjectName(QStringLiteral("story-tool-rail"));
  m_rail->setFixedWidth(44);
  auto* railColumn = new QVBoxLayout(m_rail);
  railColumn->setContentsMargins(4, 8, 4, 8);
  for (const QString& name : {kQuickRef, kNovelSearch}) {
    auto* button = new QPushButton;
    // Open, the tool's button is on: tinted, its icon in the accent.
    const QString iconName = name == kQuickRef ? QStringLiteral("person_outline") : QStringLiteral("manage_search");
    QIcon icon = ZelkIcons::icon(iconName, palette().color(QPalette::ButtonText), 20);
    icon.addPixmap(ZelkIcons::pixmap(iconName, 20, accentText(ZelkThemeContext::palette())), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setObjectName(QStringLiteral("writer-tool-") + name);
    button->setToolTip(name);
    button->setCheckable(true);
    button->setFixedSize(36, 36);
    connect(button, &QPushButton::clicked, this, [this, name] { toggleWriterTool(name); });
    railColumn->addWidget(button);
    m_toolButtons.push_back(button);
  }
  railColumn->addStretch(1);

  m_body->addWidget(m_chaptersPanel);
  m_body->addWidget(m_editorPanel, 1);
  m_body->addWidget(m_toolPanel);
  m_body->addWidget(m_rail);
  column->addWidget(m_bodyHost, 1);
  column->addStretch(0);
  m_column = column;
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidget(m_content);
  setTabOrder(m_tree, m_editor);
  refreshSaveState();
}

void StoryWorkspaceScreen::relayout() {
  if (m_body == nullptr) return;
  const bool focus = isFocusActive();
  m_layout = chooseLayout(width(), height(), focus);
  const bool compact = width() < kFullWidth;
  const bool wide = m_layout == StoryWriterLayout::wide;
  // The wide writer and focus mode fill the height; the scrolling one keeps
  // its natural height.
  const bool fill = wide || focus;
  m_column->setStretch(2, fill ? 1 : 0);
  m_column->setStretch(3, fill ? 0 : 1);
  m_title->setElided(wide);
  m_title->setWordWrap(!wide);
  if (!wide) m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Focus mode keeps the title, the toggle and the scene editor alone.
  m_chaptersPanel->setVisible(!focus);
  // In focus mode the editor alone takes the page's height, its text column
  // centred at reading width.
  const int page = std::min(kFocusPageWidth, std::max(0, width() - 32));
  m_body->setAlignment(m_editorPanel, focus ? Qt::AlignHCenter : Qt::Alignment());
  m_editorPanel->setMinimumWidth(focus ? page : 0);
  m_editorPanel->setMaximumWidth(focus ? page : QWIDGETSIZE_MAX);
  if (focus) {
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setDirection(QBoxLayout::TopToBottom);
    m_toolPanel->hide();
    m_rail->hide();
    m_editor->setMinimumHeight(7 * m_editor->fontMetrics().lineSpacing());
    m_editor->setMaximumHeight(QWIDGETSIZE_MAX);
    m_content->setMinimumHeight(0);
  } else if (m_layout == StoryWriterLayout::wide) {
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setDirection(QBoxLayout::LeftToRight);
    m_chaptersPanel->setFixedWidth(compact ? 230 : 270);
    m_toolPanel->setFixedWidth(compact ? 260 : 320);
    m_quickRefCard->setVisible(m_openTool == kQuickRef);
    m_searchCard->setVisible(m_openTool == kNovelSearch);
    m_toolPanel->setVisible(m_openTool.has_value());
    m_rail->show();
    m_editor->setMinimumHeight(0);
    m_editor->setMaximumHeight(QWIDGETSIZE_MAX);
    m_content->setMinimumHeight(0);
  } else {
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const bool wideBody = width() >= kWideMinWidth;
    const int lineHeight = m_editor->fontMetrics().lineSpacing();
    const int frame = 2 * m_editor->frameWidth() + 8;
    if (wideBody) {
      m_body->setDirection(QBoxLayout::LeftToRight);
      m_chaptersPanel->setFixedWidth(compact ? 220 : 270);
      const int lines = editorLinesForWindowHeight(window()->height());
      m_editor->setFixedHeight(lines * lineHeight + frame);
    } else {
      m_body->setDirection(QBoxLayout::TopToBottom);
      m_chaptersPanel->setMinimumWidth(0);
      m_chaptersPanel->setMaximumWidth(QWIDGETSIZE_MAX);
      m_editor->setMinimumHeight(7 * lineHeight + frame);
      m_editor->setMaximumHeight(14 * lineHeight + frame);
    }
    m_toolPanel->setMinimumWidth(0);
    m_toolPanel->setMaximumWidth(wideBody ? (compact ? 260 : 320) : QWIDGETSIZE_MAX);
    m_quickRefCard->show();
    m_searchCard->show();
    m_toolPanel->setVisible(true);
    m_rail->setVisible(false);
  }
  if (m_loreMenu) m_loreMenu->place();
  m_editor->setProperty("editorLines", !focus && m_layout == StoryWriterLayout::scrolling && width() >= kWideMinWidth
                                           ? editorLinesForWindowHeight(window()->height())
                                           : 0);
}

void StoryWorkspaceScreen::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  relayout();
}

void StoryWorkspaceScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    handleFocusEscape();
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

void StoryWorkspaceScreen::reloadHierarchy() {
  if (!m_in.repository) {
    m_treeMessage->setText(QStringLiteral("Belum ada session project aktif."));
    m_tree->hide();
    return;
  }
  QPointer<StoryWorkspaceScreen> self = this;
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    try {
      self->m_hierarchy = self->m_in.repository->getStoryHierarchy(self->m_in.storyId,
                                                                    StoryRepositoryImpl::Detail::outline);
      self->m_hierarchyFailed = false;
    } catch (const std::exception&) {
      self->m_hierarchyFailed = !self->m_hierarchy.has_value();
    }
    self->showHierarchy();
  });
}

void StoryWorkspaceScreen::showHierarchy() {
  const bool canAdd = m_in.createChapter && m_in.createScene;
  if (!m_hierarchy) {
    m_treeMessage->setText(m_hierarchyFailed ? QStringLiteral("Story belum memiliki struktur.")
                                             : QStringLiteral("Memuat struktur story..."));
    m_treeMessage->show();
    m_tree->hide();
    return;
  }
  m_tree->clear();
  QList<QTreeWidgetItem*> lines;
  int chapterNumber = 0;
  for (const StoryChapterNode& chapter : m_hierarchy->chapters) {
    ++chapterNumber;
    auto* chapterLine = new QTreeWidgetItem(QStringList{chapter.title});
    chapterLine->setData(0, kKindRole, static_cast<int>(LineKind::chapter));
    chapterLine->setData(0, kIdRole, chapter.id);
    chapterLine->setFlags(Qt::ItemIsEnabled);
    chapterLine->setIcon(0, ZelkIcons::icon(QStringLiteral("story_menu_book"), ZelkThemeContext::palette().textSecondary, 18));
    QFont bold = chapterLine->font(0);
    bold.setBold(true);
    chapterLine->setFont(0, bold);
    if (canAdd) {
      auto* add = new QTreeWidgetItem(chapterLine, QStringList{QStringLiteral("+ Add Scene")});
      add->setData(0, kKindRole, static_cast<int>(LineKind::addScene));
      add->setData(0, kIdRole, chapter.id);
      add->setData(0, kNumberRole, static_cast<int>(chapter.scenes.size()) + 1);
      add->setFlags(Qt::ItemIsEnabled);
    }
    for (const StorySceneNode& scene : chapter.scenes) {
      auto* line = new QTreeWidgetItem(chapterLine, QStringList{scene.title});
      line->setData(0, kKindRole, static_cast<int>(LineKind::scene));
      line->setData(0, kIdRole, scene.id);
      line->setIcon(0, ZelkIcons::icon(QStringLiteral("story_description"), ZelkThemeContext::palette().textSecondary, 18));
    }
    lines << chapterLine;
  }
  if (canAdd) {
    auto* add = new QTreeWidgetItem(QStringList{QStringLiteral("+ Add Chapter")});
    add->setData(0, kKindRole, static_cast<int>(LineKind::addChapter));
    add->setData(0, kNumberRole, chapterNumber + 1);
    add->setFlags(Qt::ItemIsEnabled);
    lines << add;
  }
  m_tree->addTopLevelItems(lines);
  m_tree->expandAll();
  if (lines.isEmpty()) {
    m_treeMessage->setText(QStringLiteral("Belum ada chapter atau scene."));
    m_treeMessage->show();
    m_tree->hide();
  } else {
    m_treeMessage->hide();
    m_tree->show();
  }
  // Selection marks follow the selected scene.
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
    if ((*it)->data(0, kKindRole).toInt() == static_cast<int>(LineKind::scene) && m_selectedSceneId &&
        (*it)->data(0, kIdRole).toString() == *m_selectedSceneId) {
      m_tree->setCurrentItem(*it);
    }
  }
  scheduleAutoSelect();
  Q_EMIT hierarchyShown();
}

void StoryWorkspaceScreen::scheduleAutoSelect() {
  if (m_selectedSceneId || m_autoSelectScheduled || !m_hierarchy) return;
  m_autoSelectScheduled = true;
  QPointer<StoryWorkspaceScreen> self = this;
  QTimer::singleShot(0, this, [self] {
    if (self) self->autoSelect();
  });
}

void StoryWorkspaceScreen::autoSelect() {
  m_autoSelectScheduled = false;
  if (m_selectedSceneId || !m_hierarchy) return;
  for (const StoryChapterNode& chapter : m_hierarchy->chapters) {
    if (chapter.scenes.empty()) continue;
    const StorySceneNode& candidate = chapter.scenes.front();
    const QString typed = m_editor->toPlainText();
    std::optional<QString> stored;
    if (!typed.isEmpty() && m_in.repository) stored = m_in.repository->getSceneDraft(candidate.id);
    if (!typed.isEmpty() && (!stored || stored->trimmed().isEmpty())) {
      // Text typed before any scene was known becomes the new scene's draft.
      m_selectedSceneId = candidate.id;
      m_selectedSceneTitle = candidate.title;
      const int generation = ++m_loadGeneration;
      m_editorHeading->setText(QStringLiteral("Editing — ") + candidate.title);
      m_timelineButton->setVisible(static_cast<bool>(m_in.onOpenSceneTimeline));
      handleEdit(typed);
      startSceneLoads(candidate.id, generation);
      showHierarchy();
    } else {
      selectScene(candidate.id, candidate.title);
    }
    takeUnclaimedTyping();
    return;
  }
}

void StoryWorkspaceScreen::takeUnclaimedTyping() {
  if (!m_editor->isVisible()) return;
  // A novel just opened (a dialog closed, its button gone) leaves the keys
  // with no field; they go to the draft. A field the writer is in keeps them.
  const QWidget* focused = QApplication::focusWidget();
  const bool claimed = qobject_cast<const QLineEdit*>(focused) != nullptr ||
                       qobject_cast<const QTextEdit*>(focused) != nullptr ||
                       qobject_cast<const QPlainTextEdit*>(focused) != nullptr ||
                       qobject_cast<const QAbstractSpinBox*>(focused) != nullptr ||
                       qobject_cast<const QComboBox*>(focused) != nullptr;
  if (!claimed) m_editor->setFocus(Qt::OtherFocusReason);
}

void StoryWorkspaceScreen::onTreeClicked(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  switch (static_cast<LineKind>(item->data(0, kKindRole).toInt())) {
    case LineKind::scene:
      selectScene(item->data(0, kIdRole).toString(), item->text(0));
      // The writer picked a scene to write in: the keys go to its draft,
      // not to the tree's type-ahead.
      m_editor->setFocus(Qt::OtherFocusReason);
      break;
    case LineKind::addScene: addScene(item->data(0, kIdRole).toString()); break;
    case LineKind::addChapter: addChapter(); break;
    case LineKind::chapter: break;
  }
}

void StoryWorkspaceScreen::selectScene(const QString& sceneId, const QString& title) {
  if (m_in.typedWords && m_selectedSceneId && *m_selectedSceneId != sceneId) m_in.typedWords(*m_selectedSceneId, {});
  m_selectedSceneId = sceneId;
  m_selectedSceneTitle = title;
  const int generation = ++m_loadGeneration;
  m_editorHeading->setText(QStringLiteral("Editing — ") + title);
  m_timelineButton->setVisible(static_cast<bool>(m_in.onOpenSceneTimeline));
  // A scene of another story (a search result) marks no line.
  m_tree->setCurrentItem(nullptr);
  m_tree->clearSelection();
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
    if ((*it)->data(0, kKindRole).toInt() == static_cast<int>(LineKind::scene) &&
        (*it)->data(0, kIdRole).toString() == sceneId) {
      m_tree->setCurrentItem(*it);
    }
  }
  async::launchAction(this, QStringLiteral("Muat draft"), loadDraft(sceneId, generation));
  startSceneLoads(sceneId, generation);
}

QCoro::Task<void> StoryWorkspaceScreen::loadDraft(QString sceneId, int generation) {
  // An unsaved edit of the scene (its save failed) is newer than the stored draft.
  std::optional<QString> text = m_shared->autosave->pendingContent(sceneId);
  if (!text && m_in.repository) text = m_in.repository->getSceneDraft(sceneId);
  if (generation != m_loadGeneration) co_return;
  // The caret starts afresh at the end, where a writer goes on.
  setEditorText(text.value_or(QString()), true);
  showWordCount(m_editor->toPlainText());
}

void StoryWorkspaceScreen::setEditorText(const QString& text, bool caretAtEnd) {
  // Text set from code is not the writer's edit.
  m_settingText = true;
  m_editor->setPlainText(text);
  m_settingText = false;
  QTextCursor cursor = m_editor->textCursor();
  cursor.movePosition(caretAtEnd ? QTextCursor::End : QTextCursor::Start);
  m_editor->setTextCursor(cursor);
}

void StoryWorkspaceScreen::onEditorChanged() {
  if (m_settingText) return;
  handleEdit(m_editor->toPlainText());
  syncLoreMenu();
}

void StoryWorkspaceScreen::handleEdit(const QString& text) {
  showWordCount(text);
  m_saveState = m_saveState.edited();
  m_lastEditedSceneId = m_selectedSceneId;
  m_lastEditedText = text;
  refreshSaveState();
  if (m_in.repository && m_selectedSceneId) {
    // Plain launch: never fails; a staging error reaches the autosave banner.
    async::launch(m_shared->autosave->onDraftChanged(*m_selectedSceneId, text));
    Shared::postUnsavedState(m_shared);
  }
}

void StoryWorkspaceScreen::showWordCount(const QString& text) {
  const int words = wordCount(text);
  m_wordCount->setText(QString::number(words) + QStringLiteral(" kata"));
  if (m_in.typedWords && m_selectedSceneId) m_in.typedWords(*m_selectedSceneId, words);
}

void StoryWorkspaceScreen::refreshSaveState() {
  if (m_saveLabel == nullptr) return;
  // Nothing typed yet: a draft as loaded has nothing waiting to be saved.
  const bool untouched = !m_lastEditedSceneId && m_saveState == DraftSaveState();
  m_saveLabel->setText(untouched ? QString() : m_saveState.label());
  const bool failed = m_saveState.error().has_value();
  m_errorBanner->setVisible(failed);
  if (failed) m_errorText->setText(*m_saveState.error());
}

QCoro::Task<void> StoryWorkspaceScreen::loadPendingDrafts() {
  if (!m_in.draftJournal) co_return;
  QPointer<StoryWorkspaceScreen> self = this;
  std::shared_ptr<DurableDraftJournal> journal = m_in.draftJournal;
  // What an earlier session left is kept apart from this session's autosave
  // until the writer restores or discards it.
  co_await journal->setAsideEntries();
  std::vector<PendingDraftEntry> entries = co_await journal->keptEntries();
  if (!self) co_return;
  std::vector<PendingDraftEntry> offered;
  for (PendingDraftEntry& entry : entries) {
    // A scene without a draft row is as empty as a cleared entry.
    const std::optional<QString> draft =
        m_in.repository ? m_in.repository->getSceneDraft(entry.sceneId) : std::optional<QString>();
    const bool stored = !entry.corrupt && m_in.repository &&
                        (draft == entry.content || (!draft && entry.content.trimmed().isEmpty()));
    if (stored) {
      co_await journal->removeKept(entry);
    } else {
      offered.push_back(std::move(entry));
    }
  }
  if (!self) co_return;
  m_pendingDrafts = std::move(offered);
  rebuildRecovery();
}

void StoryWorkspaceScreen::rebuildRecovery() {
  while (QLayoutItem* item = m_recoveryList->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      // A clicked button may be among them: deleted later, unnamed and hidden now.
      old->setObjectName(QString());
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  m_recoveryPanel->setVisible(!m_pendingDrafts.empty());
  if (m_pendingDrafts.empty()) return;
  auto* count = new QLabel(QString::number(m_pendingDrafts.size()) +
                           QStringLiteral(" draf belum tersimpan dipulihkan dari sesi sebelumnya."));
  count->setObjectName(QStringLiteral("recovery_count"));
  m_recoveryList->addWidget(count);
  for (const PendingDraftEntry& entry : m_pendingDrafts) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Scene ") + entry.sceneId);
    QFont bold = heading->font();
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    texts->addWidget(heading);
    QString body = entry.content;
    if (entry.corrupt) {
      line->setObjectName(QStringLiteral("recovery_corrupt_entry"));
      body = QStringLiteral("Isi draf tidak dapat dibaca (file journal korup atau terpotong). Draf ini tidak dapat "
                            "dipulihkan otomatis.");
      heading->setText(QStringLiteral("⚠ Scene ") + entry.sceneId);
    } else {
      line->setObjectName(QStringLiteral("recovery-entry-") + entry.sceneId);
      // The edit emptied the scene; restoring it clears the stored draft.
      if (entry.content.trimmed().isEmpty()) body = QStringLiteral("Adegan ini dikosongkan.");
      const QStringList lines = body.split(QLatin1Char('\n'));
      if (lines.size() > 2) body = lines.mid(0, 2).join(QLatin1Char('\n')) + QStringLiteral("…");
    }
    auto* content = new QLabel(body);
    content->setWordWrap(true);
    texts->addWidget(content);
    row->addLayout(texts, 1);
    if (!entry.corrupt) {
      auto* restore = textButton(QStringLiteral("Pulihkan Draft"));
      restore->setEnabled(!m_recoveryBusy);
      connect(restore, &QPushButton::clicked, this,
              [this, entry] { async::launchAction(this, QStringLiteral("Pulihkan Draft"), restorePending(entry)); });
      row->addWidget(restore);
    }
    auto* discard = textButton(QStringLiteral("Buang"));
    discard->setEnabled(!m_recoveryBusy);
    connect(discard, &QPushButton::clicked, this,
            [this, entry] { async::launchAction(this, QStringLiteral("Buang draft"), discardPending(entry)); });
    row->addWidget(discard);
    m_recoveryList->addWidget(line);
  }
}

namespace {

QCoro::Task<void> writeRestoredDraft(std::shared_ptr<StoryRepositoryImpl> repository,
                                     std::shared_ptr<DurableDraftJournal> journal, PendingDraftEntry entry) {
  repository->saveSceneDraft(entry.sceneId, entry.content);
  co_await repository->whenCommitted();
  if (journal) co_await journal->removeKept(entry);
}

void dropEntry(std::vector<PendingDraftEntry>& entries, const PendingDraftEntry& entry) {
  std::erase_if(entries, [&](const PendingDraftEntry& e) { return e == entry; });
}

}  // namespace

QCoro::Task<void> StoryWorkspaceScreen::restorePending(PendingDraftEntry entry) {
  if (!m_in.repository || m_recoveryBusy) co_return;
  m_recoveryBusy = true;
  rebuildRecovery();
  QPointer<StoryWorkspaceScreen> self = this;
  std::shared_ptr<Shared> shared = m_shared;
  auto write = [repository = m_in.repository, journal = m_in.draftJournal, entry] {
    return writeRestoredDraft(repository, journal, entry);
  };
  try {
    co_await shared->autosave->aroundExternalDraftWrite(entry.sceneId, write);
  } catch (...) {
    if (self) {
      m_recoveryBusy = false;
      rebuildRecovery();
    }
    throw;
  }
  if (!self) co_return;
  if (m_selectedSceneId == entry.sceneId) {
    setEditorText(entry.content, true);
    m_editor->setFocus();
    showWordCount(entry.content);
  }
  dropEntry(m_pendingDrafts, entry);
  m_recoveryBusy = false;
  rebuildRecovery();
}

QCoro::Task<void> StoryWorkspaceScreen::discardPending(PendingDraftEntry entry) {
  if (m_recoveryBusy) co_return;
  m_recoveryBusy = true;
  rebuildRecovery();
  QPointer<StoryWorkspaceScreen> self = this;
  std::shared_ptr<DurableDraftJournal> journal = m_in.draftJournal;
  try {
    if (journal) co_await journal->removeKept(entry);
  } catch (...) {
    if (self) {
      m_recoveryBusy = false;
      rebuildRecovery();
    }
    throw;
  }
  if (!self) co_return;
  dropEntry(m_pendingDrafts, entry);
  m_recoveryBusy = false;
  rebuildRecovery();
}

void StoryWorkspaceScreen::addChapter() {
  if (!m_in.createChapter || !m_hierarchy) return;
  const int number = static_cast<int>(m_hierarchy->chapters.size()) + 1;
  auto* dialog = new StoryStructureTitleDialog(QStringLiteral("New Chapter"),
                                               QStringLiteral("Chapter ") + QString::number(number), this);
  connect(dialog, &QDialog::accepted, this, [this, dialog, number] {
    const QString title = dialog->titleText();
    if (title.isEmpty()) return;
    m_in.createChapter(number, title);
    reloadHierarchy();
  });
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void StoryWorkspaceScreen::addScene(const QString& chapterId) {
  if (!m_in.createScene || !m_hierarchy) return;
  int number = 1;
  for (const StoryChapterNode& chapter : m_hierarchy->chapters) {
    if (chapter.id == chapterId) number = static_cast<int>(chapter.scenes.size()) + 1;
  }
  auto* dialog = new StoryStructureTitleDialog(QStringLiteral("New Scene"),
                                               QStringLiteral("Scene ") + QString::number(number), this);
  connect(dialog, &QDialog::accepted, this, [this, dialog, chapterId, number] {
    const QString title = dialog->titleText();
    if (title.isEmpty()) return;
    const QString sceneId = m_in.createScene(chapterId, number, title);
    reloadHierarchy();
    // A scene is added to be written: it is selected and takes the keys,
    // which would otherwise go to the tree's type-ahead and be lost.
    if (sceneId.isEmpty()) return;
    selectScene(sceneId, title);
    m_editor->setFocus(Qt::OtherFocusReason);
  });
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void StoryWorkspaceScreen::toggleWriterTool(const QString& name) {
  if (m_openTool == name) {
    m_openTool.reset();
  } else {
    m_openTool = name;
  }
  for (QPushButton* button : m_toolButtons) button->setChecked(m_openTool == button->toolTip());
  relayout();
}

void StoryWorkspaceScreen::toggleFocus() {
  if (isFocusActive()) {
    m_focus->exit();
    m_focus.reset();
  } else {
    const Clock* clock = m_in.clock != nullptr ? m_in.clock : &fallbackClock();
    m_focus = std::make_unique<FocusWritingSession>([clock] { return clock->now(); });
    m_focus->enter();
  }
  refreshFocus();
}

void StoryWorkspaceScreen::handleFocusEscape() {
  if (!isFocusActive()) return;
  m_focus->exit(true);
  refreshFocus();
}

void StoryWorkspaceScreen::refreshFocus() {
  if (m_focusToggle == nullptr) return;
  m_focusToggle->setText(isFocusActive() ? QStringLiteral("Keluar Fokus") : QStringLiteral("Mode Fokus"));
  m_focusToggle->setIcon(ZelkIcons::icon(isFocusActive() ? QStringLiteral("story_close_fullscreen")
                                                         : QStringLiteral("story_center_focus_strong"),
                                         accentText(ZelkThemeContext::palette()), 18));
  relayout();
}

StoryStructureTitleDialog::StoryStructureTitleDialog(const QString& title, const QString& initialText, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("_StructureTitleDialog"));
  setWindowTitle(title);
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(title);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  column->addWidget(heading);
  column->addWidget(new QLabel(QStringLiteral("Title")));
  m_field = new QLineEdit(initialText);
  m_field->setObjectName(QStringLiteral("structure-title-field"));
  column->addWidget(m_field);
  auto* buttons = new QDialogButtonBox;
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* create = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("structure-title-cancel"));
  create->setObjectName(QStringLiteral("structure-title-create"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  m_field->setFocus();
}

QString StoryStructureTitleDialog::titleText() const { return m_field->text().trimmed(); }

}  // namespace zelk
