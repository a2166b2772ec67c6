#include "app/shell/zelk_app_shell.h"

#include "app/navigation/navigation_history_controller.h"
#include "app/router/app_router.h"
#include "app/shell/app_shell_frames.h"
#include "app/shell/progress_ring.h"
#include "app/shell/unsaved_edits_question.h"
#include "app/shell/project_name_provider.h"
#include "core/async/launch_action.h"
#include "core/security/presentation/project_lock_screen.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_centred_column.h"
#include "design_system/zelk_popup_placement.h"
#include "design_system/zelk_qt_style.h"
#include "project_store/persistence/project_session_controller.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kOpenPageMaxWidth = 520;

}  // namespace

ZelkAppShell::ZelkAppShell(ProviderContainer& providers, AppRouter& router, ContentBuilder content,
                           std::function<void()> signOut, std::optional<QString> projectId,
                           NavigationHistoryController* history, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_router(&router),
      m_content(std::move(content)),
      m_signOut(std::move(signOut)),
      m_projectId(std::move(projectId)),
      m_history(history),
      m_watcher(new ProviderWatcher(providers, this, [this] { refreshLockName(); })) {
  setObjectName(QStringLiteral("app-shell"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  rebuild();
  // Without a project the page just built is the one to show: building it
  // again would leave the first, still reachable, until it is deleted.
  if (m_projectId) openProject(m_projectId);
}

ZelkAppShell::~ZelkAppShell() = default;

void ZelkAppShell::setProjectId(std::optional<QString> projectId) {
  if (projectId == m_projectId) return;
  m_projectId = std::move(projectId);
  openProject(m_projectId);
}

void ZelkAppShell::openProject(std::optional<QString> projectId) {
  const GenerationCounter::Generation generation = m_generation.next();
  if (!projectId) {
    setState(ProjectOpenIdle{});
    return;
  }
  // Later, never inside the construction or update that asked for it.
  QTimer::singleShot(0, this, [this, generation, id = *projectId] {
    if (!m_generation.isCurrent(generation)) return;
    setState(ProjectOpening{});
    async::launchAction(
        this, QStringLiteral("Open project"),
        runOpen(QPointer<ZelkAppShell>(this), m_providers.notifier(projectSessionProvider), generation, id));
  });
}

QCoro::Task<void> ZelkAppShell::runOpen(QPointer<ZelkAppShell> self,
                                        std::shared_ptr<ProjectSessionController> sessions,
                                        GenerationCounter::Generation generation, QString projectId) {
  ProjectOpenState result = ProjectOpenIdle{};
  // Another project still open closes first, so that an edit it could not
  // save is asked about here rather than lost or shown as a failed open.
  const AsyncValue<std::shared_ptr<ProjectSession>> state = sessions->state();
  const std::shared_ptr<ProjectSession> open = state.valueOrNull() != nullptr ? *state.valueOrNull() : nullptr;
  if (open && open->package().projectId() != projectId) {
    const QString openId = open->package().projectId();
    const ProjectCloseOutcome closed =
        co_await closeProjectAsking(&self->m_providers, QPointer<QWidget>(self.data()), ProjectLeaving::closingProject);
    if (!self || !self->m_generation.isCurrent(generation)) co_return;
    if (closed.kind == ProjectCloseOutcome::Kind::stayed) {
      // Back to the project that keeps the edit.
      if (self->m_router) self->m_router->go(QStringLiteral("/studio/") + openId);
      co_return;
    }
    // A close that failed otherwise is retried by the open, which reports it.
  }
  // A log set aside on the way is told by the workspace, for as long as it
  // stays listed.
  try {
    co_await sessions->openProject(projectId);
  } catch (...) {
    result = projectOpenStateFromError(std::current_exception());
  }
  if (!self || !self->m_generation.isCurrent(generation)) co_return;
  self->setState(std::move(result));
}

QCoro::Task<bool> ZelkAppShell::unlockProject(QString passphrase) {
  if (!m_projectId || m_unlocking) co_return false;
  m_unlocking = true;
  const bool unlocked = co_await runUnlock(QPointer<ZelkAppShell>(this), m_providers.notifier(projectSessionProvider),
                                           m_generation.current(), *m_projectId, std::move(passphrase));
  co_return unlocked;
}

QCoro::Task<bool> ZelkAppShell::runUnlock(QPointer<ZelkAppShell> self,
                                          std::shared_ptr<ProjectSessionController> sessions,
                                          GenerationCounter::Generation generation, QString projectId,
                                          QString passphrase) {
  bool unlocked = false;
  std::exception_ptr error;
  try {
    unlocked = co_await sessions->unlockAndOpen(projectId, passphrase);
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return false;
  self->m_unlocking = false;
  const bool current = self->m_generation.isCurrent(generation);
  if (error) {
    if (current) self->setState(projectOpenStateFromError(error));
    co_return false;
  }
  if (current && self->m_projectId == projectId) {
    if (unlocked) {
      self->setState(ProjectOpenIdle{});
    } else if (const auto* locked = std::get_if<ProjectOpenLocked>(&self->m_state)) {
      self->setState(ProjectOpenLocked::rejected(*locked));
    }
  }
  co_return unlocked;
}

void ZelkAppShell::setState(ProjectOpenState state) {
  m_state = std::move(state);
  rebuild();
  Q_EMIT stateChanged();
}

bool ZelkAppShell::wide() const { return width() >= kDesktopMinWidth; }

void ZelkAppShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_sized = true;
  switchFrame();
}

// The other frame takes over the screen inside as it is: the scene open in
// it, the text typed, the caret and the keyboard focus stay where they were.
void ZelkAppShell::switchFrame() {
  // Only the project frame depends on the width.
  if (!std::holds_alternative<ProjectOpenIdle>(m_state) || !m_shownWide || *m_shownWide == wide()) return;
  // A menu open in the frame goes with it: the switch waits until it closed.
  if (deferWhilePopupOpen(m_page, [this] { switchFrame(); })) return;
  // The window's own: it holds the keys' place while another window is active.
  QPointer<QWidget> focused = window()->focusWidget();
  QWidget* body = takeFrameBody(m_page);
  if (body == nullptr || !body->isAncestorOf(focused)) focused = nullptr;
  showFrame(body);
  if (focused && focused->isVisible()) focused->setFocus(Qt::OtherFocusReason);
}

void ZelkAppShell::showFrame(QWidget* body) {
  // The size is not known before the first resize event (which a hidden
  // widget gets when it is shown); until then the shell counts as wide.
  const bool isWide = !m_sized || wide();
  m_shownWide = isWide;
  ShellFrameContext context{&m_providers, m_router.data(), m_history.data(), m_signOut};
  QWidget* content = nullptr;
  if (m_content) {
    content = body != nullptr ? body : m_content();
  } else {
    context.workspaceCentre = body;
  }
  showPage(isWide ? buildDesktopShell(context, content, kDesktopTopBarHeight)
                  : buildMobileShell(context, content, m_projectId));
}

void ZelkAppShell::rebuild() {
  if (const auto* locked = std::get_if<ProjectOpenLocked>(&m_state)) {
    // Updated in place, so a passphrase being typed stays in its field.
    if (m_lockScreen == nullptr) {
      QPointer<ZelkAppShell> self(this);
      m_lockScreen = new ProjectLockScreen(locked->projectId, locked->message,
                                           [self](QString passphrase) -> QCoro::Task<bool> {
                                             if (!self) return []() -> QCoro::Task<bool> { co_return false; }();
                                             return self->unlockProject(std::move(passphrase));
                                           });
      showPage(m_lockScreen);
    }
    m_lockScreen->setMessage(locked->message);
    m_watcher->refreshNow();
    return;
  }
  m_lockScreen = nullptr;
  m_shownWide.reset();
  if (std::holds_alternative<ProjectOpening>(m_state)) {
    showPage(buildOpenPage(false));
  } else if (std::holds_alternative<ProjectOpenFailed>(m_state)) {
    showPage(buildOpenPage(true));
  } else {
    showFrame(nullptr);
  }
  m_watcher->refreshNow();
}

void ZelkAppShell::refreshLockName() {
  const auto* locked = std::get_if<ProjectOpenLocked>(&m_state);
  if (locked == nullptr || m_lockScreen == nullptr) return;
  const AsyncValue<QString> name = m_watcher->watch(projectNameProvider(locked->projectId));
  m_lockScreen->setProjectName(name.valueOrNull() != nullptr ? *name.valueOrNull() : locked->projectId);
}

void ZelkAppShell::showPage(QWidget* page) {
  if (m_page == page) return;
  if (m_page != nullptr) {
    layout()->removeWidget(m_page);
    m_page->hide();
    // A page may be replaced from inside one of its own handlers.
    m_page->deleteLater();
  }
  m_page = page;
  page->setParent(this);
  layout()->addWidget(page);
  page->show();
}

QWidget* ZelkAppShell::buildOpenPage(bool failed) {
  auto* page = new QWidget;
  page->setObjectName(failed ? QStringLiteral("project-open-failed") : QStringLiteral("project-open-loading"));
  page->setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(page, QStringLiteral("canvas"));
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new ZelkAppBar(QStringLiteral("Buka proyek"), page));

  auto* scroll = new QScrollArea(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new ZelkCentredColumn(kOpenPageMaxWidth, 24);
  body->setObjectName(QStringLiteral("project-open-body"));
  QWidget* column = body->content();
  QVBoxLayout* layout = body->column();

  auto* title = new QLabel(failed ? QStringLiteral("Proyek tidak dapat dibuka") : QStringLiteral("Memuat proyek…"),
                           column);
  title->setObjectName(QStringLiteral("project-open-title"));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  setTextRole(title, ZelkTextRole::titleLarge);
  layout->addWidget(title);
  layout->addSpacing(16);

  if (!failed) {
    layout->addWidget(new ProgressRing(column), 0, Qt::AlignHCenter);
  } else {
    auto* message = new QLabel(std::get<ProjectOpenFailed>(m_state).message(), column);
    message->setObjectName(QStringLiteral("project-open-failure-message"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    setTextRole(message, ZelkTextRole::bodyMedium);
    layout->addWidget(message);
    layout->addSpacing(16);

    QPointer<ZelkAppShell> self(this);
    auto* retry = new ZelkButton(QStringLiteral("Coba lagi"), [self] {
      if (self) self->openProject(self->m_projectId);
    });
    retry->setObjectName(QStringLiteral("project-open-retry"));
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    auto* back = new QPushButton(QStringLiteral("Kembali ke Projects"), column);
    back->setObjectName(QStringLiteral("project-open-back"));
    setButtonVariant(back, QStringLiteral("text"));
    QPointer<AppRouter> router = m_router;
    connect(back, &QPushButton::clicked, back, [router] {
      if (router) router->go(QStringLiteral("/projects"));
    });
    layout->addWidget(back, 0, Qt::AlignHCenter);
  }

  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  return page;
}

}  // namespace zelk
