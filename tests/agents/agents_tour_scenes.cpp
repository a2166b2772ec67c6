// The MCP servers screen empty, with a connected and a failed server, with
// a server still starting and with its server dialog open; the agent
// workspace with tools, agents and an outcome, and with a run the model
// refused; the agent platform page. Servers answer from within the process.
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/mcp_transport.h"
#include "core/platform/text_scale.h"
#include "core/platform/timer_source.h"
#include "core/security/credential_store_provider.h"
#include "core/state/provider_container.h"
#include "features/agents/application/agent_providers.h"
#include "features/agents/application/mcp_server_config_store.h"
#include "features/agents/application/mcp_server_runtime.h"
#include "features/agents/application/tool_registry.h"
#include "features/agents/data/mcp_stdio_client.h"
#include "features/agents/presentation/agent_platform_page.h"
#include "features/agents/presentation/agent_workspace_screen.h"
#include "features/agents/presentation/mcp_servers_screen.h"
#include "shell/shell_tour_fixture.h"
#include "support/ai/fake_ai_servers.h"
#include "support/async/blocking_wait.h"
#include "support/fake_file_dialogs.h"
#include "support/fake_preferences.h"
#include "support/in_memory_credential_store.h"
#include "support/tour/tour_scenes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QTimer>

namespace zelk::testing {
namespace {

// A server that answers the handshake and the tool listing with a fixed set
// of file tools.
class TourMcpTransport final : public McpTransport {
 public:
  void listen(McpTransportListener listener) override { m_listener = std::move(listener); }
  // Each reply is one short line on its own turn: nothing to hold back.
  void setPaused(bool) override {}
  // Plays the server's side of JSON-RPC: each request gets one reply, chosen by its method. A
  // method not listed here is answered with an empty result instead of being left to time out.
  void send(QByteArray line) override {
    const Json message = Json::parse(line.toStdString());
    // A message without an id is a notification, which JSON-RPC forbids answering.
    if (!message.contains("id")) return;
    Json result = Json::object();
    if (message["method"] == "initialize") {
      result = {{"protocolVersion", "2025-06-18"},
                {"capabilities", Json::object()},
                {"serverInfo", {{"name", "secure-filesystem-server " + toStd(tourHostileName())}, {"version", "0.2.0"}}}};
    } else if (message["method"] == "tools/list") {
      Json tools = Json::array();
      // The three read tools are marked read-only and write_file is not, so both kinds appear on
      // the screens. One description holds tags and an ampersand, which shows in the picture
      // whether labels treat such text as markup.
      for (const auto& [name, description, readOnly] :
           {std::tuple{"read_text_file", "Read a file's text.", true},
            std::tuple{"list_directory", "List the entries of a folder.", true},
            std::tuple{"search_files", "Find files whose names match a pattern, as <b>Ash</b> & <i>Ember</i> does.", true},
            std::tuple{"write_file", "Create or overwrite a file.", false}}) {
        // Names are listed bare; the server's prefix is added when they are mounted, which is why
        // the scripted model below asks for files.read_text_file.
        tools.push_back({{"name", name},
                         {"description", description},
                         {"inputSchema", {{"type", "object"}, {"required", Json::array({"path"})}}},
                         {"annotations", {{"readOnlyHint", readOnly}}}});
      }
      result = {{"tools", tools}};
    } else if (message["method"] == "tools/call") {
      // The same text comes back for each tool and path, so the scenes depend on no file on disk.
      result = {{"content", Json::array({{{"type", "text"}, {"text", "The tide turns at six. The salt road is closed. <b>Ash</b> & <i>Ember</i>"}}})}};
    }
    // The request's id is echoed because the client matches replies to its open requests by it.
    const QByteArray reply =
        QByteArray::fromStdString(Json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", result}}.dump());
    // Answering on the next turn keeps the listener from being called while the client is still
    // inside send(). The lambda holds its own copy of the listener, so a reply under way does not
    // need the transport to be alive.
    QTimer::singleShot(0, [listener = m_listener, reply] { listener.onLine(reply); });
  }
  QCoro::Task<void> close() override {
    if (m_listener.onEnd && !m_ended) {
      // Set before the call, so that a close() made from within onEnd, or a later one, does not
      // report the end a second time.
      m_ended = true;
      m_listener.onEnd();
    }
    co_return;
  }

 private:
  McpTransportListener m_listener;
  bool m_ended = false;
};

// "node" starts the tour's server; "uvx" waits until `slow` is let go and
// then is not found, as every other command at once.
QCoro::Task<std::shared_ptr<agent::McpStdioClient>> startTourServer(agent::McpServerConfig config,
                                                                   SharedFuture<void> slow) {
  // The coroutine can suspend here, so config and slow are taken by value; references to the
  // caller's objects could dangle by the time it resumes. Once released, "uvx" falls through to
  // the check below and fails like other commands.
  if (config.command == QLatin1String("uvx")) co_await slow;
  if (config.command != QLatin1String("node")) {
    throw ProcessStartException(QStringLiteral("Could not start \"%1\": not found on PATH.").arg(config.command));
  }
  // Each start gets its own transport, whose end is reported once and can't be undone.
  co_return std::make_shared<agent::McpStdioClient>(std::make_shared<TourMcpTransport>(), TimerSource::system());
}

// Each start shares the one future, so completing it releases every start that waits, and later
// ones no longer wait at all.
agent::McpClientStarter tourStarter(SharedFuture<void> slow) {
  return [slow](agent::McpServerConfig config) { return startTourServer(std::move(config), slow); };
}

// The first field is the id that the scenes look cards up by: "files" gives the widget
// mcp-server-files.
const agent::McpServerConfig kFiles{"files", "Files", "node", {"/opt/mcp/server-filesystem/dist/index.js", "/home/ilse/Notes"},
                                    true};
// This command is neither "node" nor "uvx", so startTourServer() throws at once and the card shows
// a failure.
const agent::McpServerConfig kBroken{"memory", "Memory", "mcp-memory-server", {}, true};
const agent::McpServerConfig kSlow{"fetch", "Fetch", "uvx", {"mcp-server-fetch"}, true};
const agent::McpServerConfig kOff{"everything", "Everything", "npx", {"-y", "@modelcontextprotocol/server-everything"},
                                  false};

// What the scenes share. Each screen gets its own provider container, but registry, runtime,
// credentials and the model fake are common to them, so connection state belongs to the tour and
// not to one screen.
struct AgentsTour : TourFixture {
  AgentsTour() {
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    gemini.configure(*credentials);
    registry = std::make_shared<agent::ToolRegistry>();
    // The runtime mounts tools into the same registry that container() hands to the screens; with
    // two registries the workspace would show none of the mounted tools.
    runtime = std::make_shared<agent::McpServerRuntime>(registry, tourStarter(slowStart.future()), TimerSource::system());
  }
  ~AgentsTour() override {
    // Has to come before closeAll(): a start still waiting on slowStart could not finish by
    // itself.
    letSlowStartGo();
    blockingWait(runtime->closeAll());
  }
  void letSlowStartGo() {
    // Called both after the connecting scene and from the destructor, hence the check against
    // completing twice. The completer can't be reset, so a scene that needs a server held in
    // "Starting" must come before the first call.
    if (!slowStart.isCompleted()) slowStart.complete();
    drainEvents();
  }

  std::unique_ptr<ProviderContainer> container(const std::vector<agent::McpServerConfig>& servers) {
    auto preferences = std::make_shared<FakePreferences>();
    // With no servers the key is left unset, so the screen meets preferences that nothing was ever
    // saved to, not a stored empty list.
    if (!servers.empty()) {
      preferences->setString(agent::SharedPreferencesMcpServerConfigStore::kKey, agent::encodeMcpServers(servers));
    }
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        userPreferencesProvider.overrideWithValue(std::static_pointer_cast<Preferences>(preferences)),
        credentialStoreProvider.overrideWithValue(std::static_pointer_cast<CredentialStore>(credentials)),
        fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(std::make_shared<FakeFileDialogs>())),
        agent::agentToolRegistryProvider.overrideWithValue(registry),
        agent::mcpServerRuntimeProvider.overrideWithValue(runtime)});
  }
  // A screen over its own container, which lives as long as the screen.
  template <class Screen, class... Args>
  QWidget* screen(const std::vector<agent::McpServerConfig>& servers, Args&&... args) {
    std::unique_ptr<ProviderContainer> providers = container(servers);
    auto* made = new Screen(*providers, std::forward<Args>(args)...);
    // The empty lambda exists for its capture: the connection keeps the container alive until the
    // screen is gone. QObject emits destroyed from its own destructor, after the screen's
    // destructor body and members are done, so these can still use the providers. The shared_ptr
    // makes the lambda copyable, which a unique_ptr capture would not.
    QObject::connect(made, &QObject::destroyed, [held = std::shared_ptr<ProviderContainer>(std::move(providers))] {});
    return inFrame(made, QSize(1100, 760));
  }

  Completer<void> slowStart;
  FakeGeminiServer gemini;
  std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
  std::shared_ptr<agent::ToolRegistry> registry;
  std::shared_ptr<agent::McpServerRuntime> runtime;
};

// A missing label reads as empty, which lets the ready checks poll before the page is complete.
// Visibility is not looked at, so callers that need it check it themselves.
QString labelText(QWidget* page, const char* name) {
  auto* label = page->findChild<QLabel*>(QLatin1String(name));
  return label ? label->text() : QString();
}

// Presses the named button once it shows; true once it was pressed.
bool pressOnce(QWidget* page, const char* name, bool& pressed) {
  // The ready checks run again and again, so the caller keeps the flag between polls. After the
  // press this returns true even if the button has since been disabled or removed, and the caller
  // goes on to wait for the result.
  if (pressed) return true;
  auto* button = page->findChild<QAbstractButton*>(QLatin1String(name));
  if (!button || !button->isVisible() || !button->isEnabled()) return false;
  // Set before click(), so a check that runs while the click is being handled does not press
  // again.
  pressed = true;
  button->click();
  return true;
}

// The agent workspace with a task run against the model's `replies`; ready
// once the run has ended with the label `shows` filled in.
TourScene agentRun(AgentsTour& tour, const char* name, QList<FakeHttpReply> replies, const char* shows) {
  // The flag belongs to the scene and not to the screen, and is shared because the check holding
  // it is a const lambda that may be copied.
  auto pressed = std::make_shared<bool>(false);
  return {QString::fromLatin1(name),
          [&tour, replies] {
            // The replies are set when the screen is built, not when the scenes are listed: both
            // run scenes share one fake, and the second list would replace the first before either
            // had run.
            tour.gemini.http().setReplies(FakeGeminiServer::generateRoute(), replies);
            QWidget* frame = tour.screen<AgentWorkspaceScreen>({kFiles});
            frame->findChild<QPlainTextEdit*>(QStringLiteral("agent-task-field"))
                ->setPlainText(QStringLiteral("Summarise what notes.txt says about the tide."));
            return frame;
          },
          [pressed, shows](QWidget* page) {
            // Four is the number of tools TourMcpTransport lists, so the two must change together.
            // Running before they are mounted would leave the agent without the tool that the
            // script asks for.
            if (labelText(page, "agent-tools-heading") != QLatin1String("Tools mounted (4)")) return false;
            if (!pressOnce(page, "agent-run", *pressed)) return false;
            auto* label = page->findChild<QLabel*>(QLatin1String(shows));
            // The label must be visible and filled, as it may exist before the run has ended. A
            // finished run fills agent-outcome-state, a refused one agent-run-error.
            return label != nullptr && label->isVisible() && !label->text().isEmpty();
          }};
}

std::vector<TourScene> agentScenes(AgentsTour& tour) {
  // One flag per scene, made here so that it outlives the single polls; a shared one would make
  // the later scenes skip their press.
  auto failedPressed = std::make_shared<bool>(false);
  auto editPressed = std::make_shared<bool>(false);
  auto slowPressed = std::make_shared<bool>(false);
  return {
      {"mcp-servers-empty", [&tour] { return tour.screen<McpServersScreen>({}, [](const QString&) {}); },
       [](QWidget* page) { return !labelText(page, "mcp-servers-empty-title").isEmpty() &&
                                  page->findChild<QWidget*>("mcp-servers-empty")->isVisible(); }},
      {"mcp-servers-connected-and-failed",
       [&tour] { return tour.screen<McpServersScreen>({kFiles, kBroken, kOff}, [](const QString&) {}); },
       [failedPressed](QWidget* page) {
         // Opening connects the enabled Files; Memory's command is missing.
         QWidget* broken = page->findChild<QWidget*>(QStringLiteral("mcp-server-memory"));
         // Both cards hold a button of this name, so the search starts at Memory's card. While the
         // press is not yet possible the scene is simply not ready and is polled again.
         if (!broken || !pressOnce(broken, "mcp-server-connect", *failedPressed)) return false;
         const QString failed = labelText(broken, "mcp-server-status");
         QWidget* files = page->findChild<QWidget*>(QStringLiteral("mcp-server-files"));
         return failed.startsWith(QStringLiteral("Failed: ")) &&
                labelText(files, "mcp-server-status").startsWith(QStringLiteral("Connected to "));
       }},
      {"mcp-servers-connecting",
       [&tour] { return tour.screen<McpServersScreen>({kFiles, kSlow}, [](const QString&) {}); },
       [slowPressed](QWidget* page) {
         QWidget* files = page->findChild<QWidget*>(QStringLiteral("mcp-server-files"));
         QWidget* slow = page->findChild<QWidget*>(QStringLiteral("mcp-server-fetch"));
         // Waits for Files to be mounted first, so that the picture shows one finished server
         // beside one still starting.
         if (!files || !slow || !labelText(files, "mcp-server-state").startsWith(QStringLiteral("Mounted: "))) {
           return false;
         }
         // This status lasts because the start is held on slowStart; the scene's last function
         // lets it go afterwards.
         return pressOnce(slow, "mcp-server-connect", *slowPressed) &&
                labelText(slow, "mcp-server-status") == QLatin1String("Starting uvx...");
       },
       [&tour] { tour.letSlowStartGo(); }},
      {"mcp-servers-dialog",
       [&tour] { return tour.screen<McpServersScreen>({kFiles, kOff}, [](const QString&) {}); },
       [editPressed](QWidget* page) {
         QWidget* files = page->findChild<QWidget*>(QStringLiteral("mcp-server-files"));
         // Pressing once matters here too: a press at each poll could open the dialog again. The
         // dialog is looked for below the page, not below the card.
         return files && pressOnce(files, "mcp-server-edit", *editPressed) &&
                page->findChild<QWidget*>(QStringLiteral("mcp-server-dialog")) != nullptr;
       }},
      agentRun(tour, "agent-workspace",
               {jsonReply(R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"files.read_text_file",)"
                          R"("args":{"path":"/home/ilse/Notes/notes.txt"}}}]}}]})"),
                jsonReply(R"({"candidates":[{"content":{"parts":[{"text":"The notes say the tide turns at six, and )"
                          R"(that the salt road is closed until spring, says <b>Ash</b> & <i>Ember</i>."}]}}]})")},
               "agent-outcome-state"),
      agentRun(tour, "agent-workspace-run-failed",
               {jsonReply(R"({"error":{"code":429,"message":"Resource has been exhausted (e.g. check quota).",)"
                          R"("status":"RESOURCE_EXHAUSTED"}})",
                          429)},
               "agent-run-error"),
      {"agent-platform", [] { return inFrame(new AgentPlatformPage(2, 0), QSize(900, 500)); }},
  };
}

// Passes the function itself and not its result, because the scenes can be made only once there is
// an AgentsTour for them to refer to.
const TourScenes<AgentsTour> kAgents("agents", agentScenes);

}  // namespace
}  // namespace zelk::testing
