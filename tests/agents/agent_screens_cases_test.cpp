// The MCP servers screen's presets and the edge cases of both agent screens,
// over the real servers and the Gemini fake.
#include "agent_screens_rig.h"

#include "design_system/notice_host.h"
#include "features/agents/application/mcp_server_config_store.h"
#include "features/agents/application/tool_registry.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>

namespace zelk {
namespace {

using agent::McpServerConfig;
using testing::AgentScreensRig;
using testing::FakeGeminiServer;
using testing::FakeHttpReply;
using testing::jsonReply;
using testing::waitUntil;

// Drives both screens by the object names of their widgets and checks what they show, what is
// stored in the preferences and what reaches the fake model server. Small helpers seed or read the
// stored server list, open a route, pick from the add menu and run a task. The usual path is to
// seed the list, go to a route, wait for a control that marks the work as finished, then click and
// check. The edge cases sit in one table, and each runs on a rig of its own.
std::vector<McpServerConfig> storedServers(AgentScreensRig& rig) {
  return agent::decodeMcpServers(
      rig.preferences->getString(agent::SharedPreferencesMcpServerConfigStore::kKey).value_or(QString()));
}

// Writes under the key that storedServers reads. The cases call it before they open a screen, so
// that the screen finds the list when it loads.
void store(AgentScreensRig& rig, const std::vector<McpServerConfig>& servers) {
  rig.preferences->setString(agent::SharedPreferencesMcpServerConfigStore::kKey, agent::encodeMcpServers(servers));
}

// Triggers the entries whose text equals the label exactly; a label that matches none does
// nothing. A failed assertion leaves only this helper, not the test that called it.
void addFromMenu(AgentScreensRig& rig, const QString& label) {
  auto* menu = rig.find<QMenu>(QStringLiteral("mcp-add-server-menu"));
  ASSERT_NE(menu, nullptr);
  for (QAction* action : menu->actions()) {
    if (action->text() == label) action->trigger();
  }
  QCoreApplication::processEvents();
}

// Tiles repeat the same object names inside, so with several servers a lookup has to be limited to
// one tile.
QWidget* tile(AgentScreensRig& rig, const QString& id) { return rig.find(QStringLiteral("mcp-server-") + id); }

// The add button is disabled while the list loads, so its becoming enabled marks the point from
// which the list can be used.
void openServers(AgentScreensRig& rig) {
  rig.router->go(QStringLiteral("/ai/mcp-servers"));
  ASSERT_TRUE(waitUntil([&rig] { return rig.find(QStringLiteral("mcp-add-server"))->isEnabled(); }));
}

// Needs a screen with the task field to be open already. The run button is enabled again once the
// run has ended, whether it succeeded or failed.
void typeTaskAndRun(AgentScreensRig& rig, const QString& task) {
  rig.find<QPlainTextEdit>(QStringLiteral("agent-task-field"))->setPlainText(task);
  rig.click(QStringLiteral("agent-run"));
  ASSERT_TRUE(waitUntil([&rig] { return rig.find<QAbstractButton>(QStringLiteral("agent-run"))->isEnabled(); }));
}

TEST(McpServersScreenTest, PresetsConnectThroughThePickedFolderAndTheNpxStandIn) {
  AgentScreensRig rig;
  QTemporaryDir folder;
  openServers(rig);
  // Two answers for three picks: the third folder request gets no answer and must add no server,
  // which is why the stored list below has two entries.
  rig.dialogs->answer(folder.path());
  rig.dialogs->answer(folder.path());
  for (int i = 0; i < 3; ++i) addFromMenu(rig, QStringLiteral("Filesystem"));
  EXPECT_EQ(rig.dialogs->folderRequests, 3);
  // Waits for the tile's button as well as the runtime, because the checks that follow read the
  // tile's text.
  ASSERT_TRUE(waitUntil([&rig] {
    return rig.runtime()->isConnected(QStringLiteral("filesystem")) &&
           rig.runtime()->isConnected(QStringLiteral("filesystem-2")) &&
           rig.find(QStringLiteral("mcp-server-disconnect"), tile(rig, QStringLiteral("filesystem-2")));
  }));
  // Both servers keep the label "Filesystem"; only the second id is numbered.
  QStringList stored;
  for (const McpServerConfig& server : storedServers(rig)) stored << server.id + ':' + server.label;
  EXPECT_EQ(stored, (QStringList{"filesystem:Filesystem", "filesystem-2:Filesystem"}));
  // The prefix of the tool names is not always the id: the hyphen in filesystem-2 becomes an
  // underscore, as in filesystem_2.read_file.
  for (const auto& [id, prefix] : {std::pair{"filesystem", "filesystem"}, std::pair{"filesystem-2", "filesystem_2"}}) {
    const QString state = rig.text(QStringLiteral("mcp-server-state"), tile(rig, QString::fromLatin1(id)));
    EXPECT_TRUE(state.startsWith(QStringLiteral("Mounted: %1.read_file, ").arg(QLatin1String(prefix))))
        << state.toStdString();
  }

  addFromMenu(rig, QStringLiteral("Memory"));
  addFromMenu(rig, QStringLiteral("Everything"));
  ASSERT_TRUE(waitUntil([&rig] {
    return rig.find(QStringLiteral("mcp-server-disconnect"), tile(rig, QStringLiteral("memory"))) &&
           rig.find(QStringLiteral("mcp-server-disconnect"), tile(rig, QStringLiteral("everything")));
  }));
  // The name, version and tool count come from the running server, so a change to its script shows
  // up here.
  EXPECT_EQ(rig.text(QStringLiteral("mcp-server-status"), tile(rig, QStringLiteral("memory"))),
            QStringLiteral("Connected to memory-server 0.6.3 — 9 tools"));
  EXPECT_EQ(rig.text(QStringLiteral("mcp-server-status"), tile(rig, QStringLiteral("everything"))),
            QStringLiteral("Connected to mcp-servers/everything 2.0.0 — 13 tools"));
}

struct ScreenCase {
  const char* name;
  // Handed to the rig; false makes a rig without a Gemini key.
  bool geminiKey;
  // Receives the shared filesystem server entry, which a case stores itself if it needs it.
  std::function<void(AgentScreensRig&, const McpServerConfig& files)> run;
};

TEST(AgentScreensTest, EdgeCasesOfBothScreens) {
  const std::vector<ScreenCase> cases{
      {"editing a connected server disconnects it and drops its status line", true,
       [](AgentScreensRig& rig, const McpServerConfig& files) {
         McpServerConfig manual = files;
         // Stored as disabled so that opening the screen starts no connection and the case
         // controls each step itself.
         manual.enabled = false;
         store(rig, {manual});
         openServers(rig);
         EXPECT_EQ(rig.text(QStringLiteral("mcp-server-state")), QStringLiteral("Disabled — turn it on to connect"));
         EXPECT_FALSE(rig.find(QStringLiteral("mcp-server-connect"))->isEnabled());
         rig.click(QStringLiteral("mcp-server-edit"));
         auto* dialog = rig.find<QDialog>(QStringLiteral("mcp-server-dialog"));
         EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit server"));
         // Turns the server on. Saving does not connect it, so the connect button still has to be
         // clicked.
         rig.find<QAbstractButton>(QStringLiteral("mcp-server-enabled"), dialog)->click();
         rig.click(QStringLiteral("mcp-server-save"), dialog);
         rig.click(QStringLiteral("mcp-server-connect"));
         ASSERT_TRUE(waitUntil([&rig] { return rig.find(QStringLiteral("mcp-server-disconnect")) != nullptr; }));
         // The dialog is saved with no changes: saving alone is enough to drop the connection.
         rig.click(QStringLiteral("mcp-server-edit"));
         rig.click(QStringLiteral("mcp-server-save"), rig.find(QStringLiteral("mcp-server-dialog")));
         EXPECT_EQ(rig.text(QStringLiteral("mcp-server-state")), QStringLiteral("Not connected — prefix \"files\""));
         // The status line belongs to the connection that was just closed, so it has to go with
         // it.
         EXPECT_EQ(rig.find(QStringLiteral("mcp-server-status")), nullptr);
         EXPECT_FALSE(rig.runtime()->isConnected(QStringLiteral("files")));
       }},
      {"a blank label keeps the dialog open with the error", true,
       [](AgentScreensRig& rig, const McpServerConfig&) {
         openServers(rig);
         rig.click(QStringLiteral("mcp-empty-custom"));
         auto* dialog = rig.find<QDialog>(QStringLiteral("mcp-server-dialog"));
         // Three spaces count as blank. The command is filled in, so the label alone can be what
         // stops the save.
         rig.find<QLineEdit>(QStringLiteral("mcp-server-label"), dialog)->setText(QStringLiteral("   "));
         rig.find<QLineEdit>(QStringLiteral("mcp-server-command"), dialog)->setText(QStringLiteral("node"));
         rig.click(QStringLiteral("mcp-server-save"), dialog);
         EXPECT_TRUE(dialog->isVisible());
         EXPECT_EQ(rig.text(QStringLiteral("mcp-server-error"), dialog),
                   QStringLiteral("A label and a command are both required."));
         EXPECT_TRUE(storedServers(rig).empty());
       }},
      {"argument lines are trimmed and blank ones dropped; a new server is not connected", true,
       [](AgentScreensRig& rig, const McpServerConfig&) {
         openServers(rig);
         addFromMenu(rig, QStringLiteral("Custom server…"));
         auto* dialog = rig.find<QDialog>(QStringLiteral("mcp-server-dialog"));
         ASSERT_NE(dialog, nullptr);
         rig.find<QLineEdit>(QStringLiteral("mcp-server-label"), dialog)->setText(QStringLiteral(" My Tools "));
         rig.find<QLineEdit>(QStringLiteral("mcp-server-command"), dialog)->setText(QStringLiteral(" node "));
         // Arguments are split by line and not by space: the empty line disappears and "  --dir x
         // " becomes the single argument "--dir x".
         rig.find<QPlainTextEdit>(QStringLiteral("mcp-server-arguments"), dialog)
             ->setPlainText(QStringLiteral("a.js\n\n  --dir x  "));
         rig.click(QStringLiteral("mcp-server-save"), dialog);
         const std::vector<McpServerConfig> servers = storedServers(rig);
         ASSERT_EQ(servers.size(), 1u);
         // The id comes from the trimmed label, so " My Tools " gives my-tools. The entry is
         // stored as enabled, yet the checks below find it unconnected.
         EXPECT_EQ(servers[0], (McpServerConfig{"my-tools", "My Tools", "node", {"a.js", "--dir x"}, true}));
         EXPECT_EQ(rig.find(QStringLiteral("mcp-server-status")), nullptr);
         EXPECT_FALSE(rig.runtime()->isConnected(QStringLiteral("my-tools")));
       }},
      {"the add menu is disabled while the list loads", true,
       [](AgentScreensRig& rig, const McpServerConfig&) {
         // Goes to the route directly, since openServers would wait until the loading state is
         // over.
         rig.router->go(QStringLiteral("/ai/mcp-servers"));
         EXPECT_FALSE(rig.find(QStringLiteral("mcp-add-server"))->isEnabled());
         // isVisibleTo asks whether the widget would show if the page did, so the answer does not
         // depend on the window being on screen.
         EXPECT_TRUE(rig.find(QStringLiteral("mcp-servers-loading"))->isVisibleTo(rig.page()));
         ASSERT_TRUE(waitUntil([&rig] { return rig.find(QStringLiteral("mcp-add-server"))->isEnabled(); }));
       }},
      {"a task of blanks runs nothing", true,
       [](AgentScreensRig& rig, const McpServerConfig&) {
         rig.router->go(QStringLiteral("/ai/agent"));
         rig.find<QPlainTextEdit>(QStringLiteral("agent-task-field"))->setPlainText(QStringLiteral(" \n "));
         rig.click(QStringLiteral("agent-run"));
         // Lets queued work run first, so a run that had started by mistake would have a chance to
         // show itself.
         testing::drainEvents();
         EXPECT_EQ(rig.find<QAbstractButton>(QStringLiteral("agent-run"))->text(), QStringLiteral("Run"));
         // A null QString equals an empty one, so this check passes for a label with no text too.
         EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-state")), QString());
         EXPECT_TRUE(rig.gemini.http().received().isEmpty());
       }},
      {"without a key the credential text shows and no request is made", false,
       [](AgentScreensRig& rig, const McpServerConfig&) {
         rig.router->go(QStringLiteral("/ai/agent"));
         typeTaskAndRun(rig, QStringLiteral("hello"));
         EXPECT_EQ(rig.text(QStringLiteral("agent-run-error")),
                   QStringLiteral("No Gemini credential yet. Add one in AI Providers, then run again."));
         EXPECT_EQ(rig.find<QAbstractButton>(QStringLiteral("agent-run"))->text(), QStringLiteral("Run"));
         EXPECT_TRUE(rig.gemini.http().received().isEmpty());
       }},
      {"a model error shows as a failed run", true,
       [](AgentScreensRig& rig, const McpServerConfig&) {
         rig.gemini.http().setReply(FakeGeminiServer::generateRoute(), jsonReply(R"({"error":"no"})", 500));
         rig.router->go(QStringLiteral("/ai/agent"));
         typeTaskAndRun(rig, QStringLiteral("hello"));
         // Only the start is compared; the rest is the detail of the error.
         EXPECT_TRUE(rig.text(QStringLiteral("agent-run-error")).startsWith(QStringLiteral("Run failed: ")))
             << rig.text(QStringLiteral("agent-run-error")).toStdString();
         EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-state")), QString());
       }},
      {"a run that ends after its screen closed updates nothing", true,
       [](AgentScreensRig& rig, const McpServerConfig&) {
         FakeHttpReply held = jsonReply(R"({"candidates":[{"content":{"parts":[{"text":"late"}]}}]})");
         // The reply is held back until release(), so the run is still going when its screen
         // closes.
         held.held = true;
         rig.gemini.http().setReply(FakeGeminiServer::generateRoute(), held);
         // Both screens can run a task, so each takes a turn. The reply stays set for the second
         // pass, whose request is held in the same way.
         for (const char* route : {"/ai/agent", "/ai/mcp-servers"}) {
           rig.router->go(QString::fromLatin1(route));
           // The add button tells the two screens apart. On the servers screen a custom server is
           // stored through the dialog before the task is typed.
           if (rig.find(QStringLiteral("mcp-add-server"))) {
             ASSERT_TRUE(waitUntil([&rig] { return rig.find(QStringLiteral("mcp-add-server"))->isEnabled(); }));
             rig.click(QStringLiteral("mcp-empty-custom"));
             auto* dialog = rig.find<QDialog>(QStringLiteral("mcp-server-dialog"));
             rig.find<QLineEdit>(QStringLiteral("mcp-server-label"), dialog)->setText(QStringLiteral("Idle"));
             rig.find<QLineEdit>(QStringLiteral("mcp-server-command"), dialog)->setText(QStringLiteral("node"));
             rig.click(QStringLiteral("mcp-server-save"), dialog);
           }
           rig.find<QPlainTextEdit>(QStringLiteral("agent-task-field"))->setPlainText(QStringLiteral("hello"));
           rig.click(QStringLiteral("agent-run"));
           EXPECT_EQ(rig.find<QAbstractButton>(QStringLiteral("agent-run"))->text(), QStringLiteral("Running..."));
           const QString endpoint = FakeGeminiServer::generateRoute();
           // The request has to be waiting at the server before the screen is left; otherwise the
           // reply would not arrive after the screen has gone.
           ASSERT_TRUE(waitUntil([&rig, &endpoint] { return rig.gemini.http().heldCount(endpoint) == 1; })) << route;
           // Turns null when the page is destroyed. Waiting for that, and not just for the route
           // change, makes sure the reply finds no screen.
           QPointer<QWidget> screen = rig.page();
           rig.router->go(QStringLiteral("/agents"));
           ASSERT_TRUE(waitUntil([&screen] { return screen.isNull(); }));
           rig.gemini.http().release(endpoint);
           ASSERT_TRUE(waitUntil([&rig, &endpoint] { return rig.gemini.http().heldCount(endpoint) == 0; }));
           // Delivers the late reply's remaining events. There is no expectation after it: the
           // case passes if handling them touches no destroyed widget.
           testing::drainEvents();
         }
       }},
      {"a chosen agent that disappears falls back to the first", true,
       [](AgentScreensRig& rig, const McpServerConfig&) {
         // The tools are registered before the screen opens. gamma.w is a write tool and forms no
         // agent, so the picker offers Alpha at index 0 and Beta at index 1.
         auto registry = rig.providers->read(agent::agentToolRegistryProvider);
         registry->registerTool({QStringLiteral("alpha.x"), {}, {}, agent::ToolRisk::readOnly, {}});
         registry->registerTool({QStringLiteral("beta.y"), {}, {}, agent::ToolRisk::readOnly, {}});
         registry->registerTool({QStringLiteral("gamma.w"), {}, {}, agent::ToolRisk::write, {}});
         rig.router->go(QStringLiteral("/ai/agent"));
         auto* picker = rig.find<QComboBox>(QStringLiteral("agent-picker-field"));
         ASSERT_NE(picker, nullptr);
         picker->setCurrentIndex(1);
         // QComboBox emits activated only when a user picks an entry, not from setCurrentIndex, so
         // the signal is sent by hand.
         Q_EMIT picker->activated(1);
         rig.click(QStringLiteral("agent-refresh-tools"));
         // The picker is looked up again after each refresh and the earlier pointer is not used,
         // so the check holds even if the refresh replaces the widget.
         EXPECT_EQ(rig.find<QComboBox>(QStringLiteral("agent-picker-field"))->currentText(),
                   QStringLiteral("Beta assistant"));
         registry->unregisterTool(QStringLiteral("beta.y"));
         rig.click(QStringLiteral("agent-refresh-tools"));
         testing::drainEvents();
         EXPECT_EQ(rig.find<QComboBox>(QStringLiteral("agent-picker-field"))->currentText(),
                   QStringLiteral("Alpha assistant"));
         rig.gemini.http().setReply(FakeGeminiServer::generateRoute(),
                                    jsonReply(R"({"candidates":[{"content":{"parts":[{"text":"ok"}]}}]})"));
         typeTaskAndRun(rig, QStringLiteral("hello"));
         // The request body proves that the run really uses the agent now shown, and not only that
         // the picker's text changed.
         const Json sent = Json::parse(rig.gemini.http().received().at(0).body.toStdString());
         EXPECT_EQ(sent["tools"][0]["functionDeclarations"][0]["name"], "alpha.x");
         EXPECT_EQ(sent["tools"][0]["functionDeclarations"].size(), 1u);
         // rfind with position 0 can match only at the start, so a result of 0 means the text
         // begins with this phrase.
         EXPECT_EQ(sent["systemInstruction"]["parts"][0]["text"].get<std::string>().rfind("You answer using the alpha", 0),
                   0u);
       }},
      {"an approval stop without tools shows neither the ran line nor text", true,
       [](AgentScreensRig& rig, const McpServerConfig&) {
         // With a write tool alone no agent is derived, so there is no picker and the heading
         // counts 0, yet a task can still be run.
         rig.providers->read(agent::agentToolRegistryProvider)
             ->registerTool({QStringLiteral("w.x"), {}, {}, agent::ToolRisk::write, {}});
         rig.gemini.http().setReply(
             FakeGeminiServer::generateRoute(),
             jsonReply(R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"w.x","args":{}}}]}}]})"));
         rig.router->go(QStringLiteral("/ai/agent"));
         EXPECT_EQ(rig.find(QStringLiteral("agent-picker")), nullptr);
         EXPECT_EQ(rig.text(QStringLiteral("agent-agents-heading")), QStringLiteral("Agents defined (0)"));
         typeTaskAndRun(rig, QStringLiteral("write it"));
         // The model asks for w.x, a write tool, so the run stops for approval before calling it.
         // That is why the count is 0 and the two lines below stay empty.
         EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-state")), QStringLiteral("awaitingApproval · 0 tools"));
         EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-ran")), QString());
         EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-text")), QString());
       }},
      {"a server connected from the agent workspace shows mounted on the servers screen", true,
       [](AgentScreensRig& rig, const McpServerConfig& files) {
         // This entry is enabled, so opening the agent workspace connects it without a click; the
         // heading reaches 14 tools once it is mounted.
         store(rig, {files});
         rig.router->go(QStringLiteral("/ai/agent"));
         ASSERT_TRUE(waitUntil([&rig] {
           return rig.text(QStringLiteral("agent-tools-heading")) == QStringLiteral("Tools mounted (14)");
         }));
         openServers(rig);
         EXPECT_TRUE(rig.text(QStringLiteral("mcp-server-state")).startsWith(QStringLiteral("Mounted: files.")));
         // The server counts as mounted here, but there is no status line, as this screen did not
         // make the connection.
         EXPECT_EQ(rig.find(QStringLiteral("mcp-server-status")), nullptr);
         // Removing a connected server also disconnects it and deletes its stored entry.
         rig.click(QStringLiteral("mcp-server-remove"));
         EXPECT_FALSE(rig.runtime()->isConnected(QStringLiteral("files")));
         EXPECT_TRUE(storedServers(rig).empty());
         EXPECT_EQ(rig.text(QStringLiteral("mcp-servers-empty-title")), QStringLiteral("No MCP servers yet"));
       }},
      {"a list that cannot be stored is not shown as changed and says why", false,
       [](AgentScreensRig& rig, const McpServerConfig& files) {
         McpServerConfig manual = files;
         manual.enabled = false;
         store(rig, {manual});
         auto* notices = new NoticeHost(rig.view);
         openServers(rig);
         // Set only after the list has been seeded and loaded, because seeding writes through the
         // same preferences.
         rig.preferences->failWrites = true;
         rig.click(QStringLiteral("mcp-server-remove"));
         // The edit button is still there and the empty title is not, so the tile stayed when the
         // write failed.
         EXPECT_NE(rig.find(QStringLiteral("mcp-server-edit")), nullptr);
         EXPECT_EQ(rig.text(QStringLiteral("mcp-servers-empty-title")), QString());
         ASSERT_NE(notices->current(), nullptr);
         const QString notice = notices->current()->findChild<QLabel*>()->text();
         EXPECT_TRUE(notice.startsWith(QStringLiteral("The server list could not be saved: "))) << notice.toStdString();
         rig.preferences->failWrites = false;
         EXPECT_EQ(storedServers(rig).size(), 1u);
         // The same click succeeds once writes work again, so the failed attempt left the screen
         // usable.
         rig.click(QStringLiteral("mcp-server-remove"));
         EXPECT_TRUE(storedServers(rig).empty());
         EXPECT_EQ(rig.text(QStringLiteral("mcp-servers-empty-title")), QStringLiteral("No MCP servers yet"));
       }},
  };
  // Declared outside the loop, so the folder outlives every rig whose server was started on it.
  QTemporaryDir folder;
  // Enabled, so a screen that loads it connects by itself; cases that want to connect by hand, or
  // not at all, store a copy with enabled set to false.
  const McpServerConfig files{"files", "Files", "node", {testing::mcpServerScript("server-filesystem"), folder.path()},
                              true};
  for (const ScreenCase& c : cases) {
    // Names the case in each failure message. An assertion that fails inside a case ends only that
    // case's lambda, and the loop goes on to the next.
    SCOPED_TRACE(c.name);
    AgentScreensRig rig(c.geminiKey);
    c.run(rig, files);
  }
}

}  // namespace
}  // namespace zelk
