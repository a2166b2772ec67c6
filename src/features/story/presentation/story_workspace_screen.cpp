/*
 * Sets up the workspace, switches its sections, runs focus mode and takes the screen down while
 * its last save still runs. The autosave coordinator lives in a shared part that can outlast the
 * widget. Its callbacks hold that part weakly and reach the widget through its screen pointer,
 * which the destructor clears. Save results travel this way into the save state on screen. On
 * destruction, unkept edits are first offered to the session, then a coroutine owning the shared
 * part finishes the save and closes the journal.
 */
#include "features/story/presentation/story_workspace_screen.h"

#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/errors.h"
#include "core/platform/timer_source.h"
#include "core/time/clock.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/story/data/story_repository_impl.h"
#include "features/story/domain/focus_writing_session.h"
#include "features/story/presentation/lore_link_menu.h"
#include "features/story/presentation/story_workspace_shared.h"
#include "project_store/persistence/durable_draft_journal.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Built on first use and kept until the program ends, so callbacks and focus sessions can hold its
// address.
const Clock& fallbackClock() {
  static const SystemClock clock;
  return clock;
}

// Parameters are taken by value so that the coroutine owns them across the await, even when the
// screen is gone.
QCoro::Task<void> saveThroughRepository(std::shared_ptr<StoryRepositoryImpl> repository, QString sceneId,
                                        QString content) {
  if (!repository) co_return;
  // The journal entry goes only once the text is on disk.
  co_await repository->storeSceneDraft(std::move(sceneId), std::move(content));
}

// `held`: the edits handed to the session as the screen went.
QCoro::Task<void> finishAfterScreen(std::shared_ptr<StoryWorkspaceScreen::Shared> shared,
                                    std::vector<std::pair<QString, QString>> held) {
  DurableAutosaveCoordinator* autosave = shared->autosave.get();
  try {
    co_await autosave->dispose();
  } catch (...) {
    // Reported through the coordinator's error callback already.
  }
  // What the final save stored after all, the session need not hold.
  if (shared->releaseHeldDraft) {
    // Asked only after the coordinator is disposed, when the outcome is known. If ("s1", "A") and
    // ("s2", "B") were held and only the second is still unkept, the first alone is released.
    // Scene and text must both match.
    const std::vector<std::pair<QString, QString>> unkept = autosave->unkeptEdits();
    for (const auto& edit : held) {
      if (std::find(unkept.begin(), unkept.end(), edit) == unkept.end()) shared->releaseHeldDraft(edit.first, edit.second);
    }
  }
  // Closed last, because the coordinator works with a plain pointer to this journal. A failed save
  // does not skip it, as the exception was caught above.
  if (shared->journal) co_await shared->journal->close();
}

// The shared part is passed only to be held: it owns the coordinator, which must live until the
// flush ends. A failed flush passes its exception on to whoever awaits it.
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
    // The repository is captured instead of the screen, so the final save can still use this
    // function.
    std::shared_ptr<StoryRepositoryImpl> repository = m_in.repository;
    save = [repository](QString sceneId, QString content) {
      return saveThroughRepository(repository, std::move(sceneId), std::move(content));
    };
  }
  // Copied before the function is moved into the coordinator below. The destructor needs it to
  // give the session a way to save again.
  m_shared->save = save;
  m_shared->holdUnkeptDraft = m_in.holdUnkeptDraft;
  m_shared->releaseHeldDraft = m_in.releaseHeldDraft;
  // The shared part owns the coordinator, and that owns the callbacks. A strong pointer in them
  // would form a cycle and keep all of it alive.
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
    // Comes before the screen check, so it also runs when the final save ends after the widget is
    // gone.
    Shared::postUnsavedState(weak);
    if (!shared->screen) return;
    StoryWorkspaceScreen* screen = shared->screen;
    // If "ab" is stored after the writer has reached "abc" in the same scene, this is false. A
    // save of a scene other than the last edited one counts as a match, since it says nothing
    // about newer typing there.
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
    // The stored exception can only be examined by throwing it again.
    try {
      std::rethrow_exception(error);
    } catch (const ZelkException& e) {
      message = e.userMessage();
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
    // A plain lambda that returns the task. As a coroutine it would read its captures from the
    // closure, which may be gone after a suspension; the called function keeps its own copies.
    const auto flush = [weak]() -> QCoro::Task<void> {
      const auto shared = weak.lock();
      if (!shared) return flushBeforeClose(nullptr, nullptr);
      return flushBeforeClose(shared, shared->autosave.get());
    };
    const auto unsaved = [weak] {
      const auto shared = weak.lock();
      return shared && shared->autosave->hasPendingEdits();
    };
    // The subscription sits in the shared part, which the final save still holds after the widget
    // is gone.
    m_shared->closeFlush = m_in.registerFlush(flush, unsaved);
    m_shared->unsavedEditsChanged = m_in.unsavedEditsChanged;
  }
  if (m_in.registerUnsavedTexts) {
    m_shared->unsavedTexts = m_in.registerUnsavedTexts([weak] {
      const auto shared = weak.lock();
      return shared ? shared->autosave->pendingEdits() : std::vector<std::pair<QString, QString>>{};
    });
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
  // setSection ignores the section already set, so the stored one is cleared first. The copy above
  // keeps the name.
  m_in.section.clear();
  setSection(section);
}

// The manuscript page is built once and then hidden or shown, so its editor survives a switch. Any
// other section is built anew on each visit.
void StoryWorkspaceScreen::setSection(const QString& section) {
  if (section == m_in.section) return;
  m_in.section = section;
  closeLoreMenu();
  if (m_sectionPage != nullptr) {
    // Hidden at once because deletion waits for the event loop. The pointers are cleared along
    // with the page so that they do not outlive it.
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
  // Deleted here, since child widgets otherwise go only after this class's members, which the
  // menu's callbacks read.
  delete m_loreMenu;
  // From here on the autosave callbacks no longer reach the widget.
  m_shared->disposed = true;
  m_shared->screen = nullptr;
  // What neither the database nor the journal holds yet would die with the
  // screen should its final save fail: the session holds it from now on,
  // before a screen opened next reads the scene.
  std::vector<std::pair<QString, QString>> held;
  if (m_shared->holdUnkeptDraft) {
    for (const auto& edit : m_shared->autosave->unkeptEdits()) {
      const DurableAutosaveCoordinator::Save save = m_shared->save;
      const QString sceneId = edit.first;
      const QString content = edit.second;
      // Captures copies and not the screen, so the session can call it later. Only edits the
      // session accepted are listed for release.
      std::function<QCoro::Task<void>()> again = [save, sceneId, content] { return save(sceneId, content); };
      if (m_shared->holdUnkeptDraft(sceneId, content, std::move(again))) held.push_back(edit);
    }
  }
  // The final save outlives the widget: it holds only the shared part.
  // Plain launch: the screen is gone; the coordinator reports its own save errors.
  async::launch(finishAfterScreen(m_shared, std::move(held)));
}

bool StoryWorkspaceScreen::isFocusActive() const { return m_focus && m_focus->isActive(); }

void StoryWorkspaceScreen::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  relayout();
}

void StoryWorkspaceScreen::keyPressEvent(QKeyEvent* event) {
  // Plain Escape is consumed even when focus mode is off; with a modifier it goes to the base
  // class.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    handleFocusEscape();
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

// Leaving through the toggle drops the session, while Escape keeps the ended one readable through
// focusSession(). The next toggle then replaces it with a new session.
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
  // Without the toggle there is nothing to update yet; the focus state itself has already changed.
  if (m_focusToggle == nullptr) return;
  m_focusToggle->setText(isFocusActive() ? QStringLiteral("Keluar Fokus") : QStringLiteral("Mode Fokus"));
  m_focusToggle->setIcon(ZelkIcons::icon(isFocusActive() ? QStringLiteral("story_close_fullscreen")
                                                         : QStringLiteral("story_center_focus_strong"),
                                         accentText(ZelkThemeContext::palette()), 18));
  relayout();
}

}  // namespace zelk
