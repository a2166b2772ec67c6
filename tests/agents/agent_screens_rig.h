/*
 * Runs the app's routes in a window, with preferences, credentials, file dialogs and the model
 * faked while MCP servers run as real child processes. The constructor prepares PATH and the
 * provider overrides first, then builds the router on them and shows it. Tests then drive the
 * current page by object name: click() presses and lets events settle, text() reads what a user
 * could see. The destructor takes the page down, closes the servers and waits until no child
 * process is left, so one test's servers can't be counted in the next.
 */
#pragma once
// The app's route table over real MCP servers and the Gemini loopback fake:
// an `npx` stand-in first on PATH starts the locally installed package its
// arguments name, so the presets download nothing.
#include "agent_test_support.h"

#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_view.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/text_scale.h"
#include "core/security/credential_store_provider.h"
#include "core/state/provider_container.h"
#include "features/agents/application/agent_providers.h"
#include "features/agents/application/mcp_server_runtime.h"
#include "projects/screen_window.h"
#include "support/ai/fake_ai_servers.h"
#include "support/async/wait_until.h"
#include "support/fake_file_dialogs.h"
#include "support/fake_preferences.h"
#include "support/in_memory_credential_store.h"
#include "support/scoped_environment.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkProxy>
#include <QTemporaryDir>

namespace zelk::testing {

// How many processes this one started are still there (zombies included).
inline int childProcessCount() {
  const QString self = QString::number(QCoreApplication::applicationPid());
  int count = 0;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
    // The listing also holds names that are not process ids, and a process may end between the
    // listing and the open; both are skipped.
    if (!entry[0].isDigit() || !stat.open(QIODevice::ReadOnly)) continue;
    // "pid (name) state ppid ...": the name may hold blanks, so read after ")".
    const QByteArray line = stat.readAll();
    // With "42 (node) S 17 ..." the part after ") " is "S 17 ...", so fields[0] is the state and
    // fields[1] the parent's id, 17. The last ")" is taken because the name may contain one
    // itself.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1] == self.toLatin1()) ++count;
  }
  return count;
}

inline QString mcpServerScript(const char* package) {
  return QStringLiteral(ZELK_MCP_SERVERS_DIR "/node_modules/@modelcontextprotocol/%1/dist/index.js")
      .arg(QLatin1String(package));
}

class AgentScreensRig {
 public:
  explicit AgentScreensRig(bool withGeminiKey = true) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QFile npx(m_bin.filePath(QStringLiteral("npx")));
    if (npx.open(QIODevice::WriteOnly)) {
      // For "npx -y @modelcontextprotocol/server-everything" the script drops -y, takes the next
      // word as the package and passes the rest on. exec replaces the shell with node, so each
      // server stays one process for childProcessCount().
      npx.write(QByteArrayLiteral("#!/bin/sh\nif [ \"$1\" = \"-y\" ]; then shift; fi\npackage=\"$1\"\nshift\n"
                                  "exec node \"" ZELK_MCP_SERVERS_DIR "/node_modules/$package/dist/index.js\" \"$@\"\n"));
      npx.close();
      npx.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    m_environment.set("PATH", m_bin.path().toUtf8() + ':' + qgetenv("PATH"));
    if (withGeminiKey) gemini.configure(*credentials);
    providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        userPreferencesProvider.overrideWithValue(std::static_pointer_cast<Preferences>(preferences)),
        credentialStoreProvider.overrideWithValue(std::static_pointer_cast<CredentialStore>(credentials)),
        fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(dialogs))});
    AppRouterConfig config;
    AppRouteContext context;
    // The routes keep a raw pointer, so the container must outlive the router; declaring providers
    // before router makes it be destroyed later.
    context.providers = providers.get();
    config.routes = appRoutes(context);
    config.initialLocation = QStringLiteral("/modules");
    router = std::make_unique<AppRouter>(std::move(config));
    view = window.show(new RouterView);
    view->setRouter(router.get());
  }
  ~AgentScreensRig() {
    // The router member is destroyed before the window, so the view has to let go of it first.
    // Draining events then lets the page's pending work and deletions finish while the providers
    // still exist.
    view->setRouter(nullptr);
    drainEvents();
    blockingWait(providers->read(agent::mcpServerRuntimeProvider)->closeAll());
    // Disconnects the screens started finish once their servers have exited.
    EXPECT_TRUE(waitUntil([] { return childProcessCount() == 0; }));
    drainEvents();
  }

  QWidget* page() const { return view->currentPageWidget(); }
  template <class W = QWidget>
  W* find(const QString& name, QWidget* inside = nullptr) const {
    return (inside ? inside : page())->findChild<W*>(name);
  }
  // Widgets added to a shown page show from the next turn on.
  QString text(const QString& name, QWidget* inside = nullptr) const {
    QCoreApplication::processEvents();
    auto* label = find<QLabel>(name, inside);
    // A missing, a hidden and an empty label all read as an empty string. isVisibleTo() asks
    // whether the label would show within the page, whatever the state of the window around it.
    return label && label->isVisibleTo(page()) ? label->text() : QString();
  }
  QStringList visibleTexts() const {
    QStringList texts;
    for (const QLabel* label : page()->findChildren<QLabel*>()) {
      if (label->isVisibleTo(page())) texts << label->text();
    }
    return texts;
  }
  void click(const QString& name, QWidget* inside = nullptr) {
    auto* button = find<QAbstractButton>(name, inside);
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    button->click();
    QCoreApplication::processEvents();
    // processEvents() does not deliver deleteLater() requests made outside an event loop, so they
    // are sent explicitly; otherwise find() could still return widgets that the click had
    // replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::shared_ptr<agent::McpServerRuntime> runtime() { return providers->read(agent::mcpServerRuntimeProvider); }

  FakeGeminiServer gemini;
  std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
  std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  std::unique_ptr<ProviderContainer> providers;
  ScreenWindow window;
  std::unique_ptr<AppRouter> router;
  RouterView* view = nullptr;

 private:
  QTemporaryDir m_bin;
  ScopedEnvironment m_environment;
};

}  // namespace zelk::testing
