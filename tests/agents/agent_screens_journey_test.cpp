// A user's way through the MCP servers screen, the agent workspace and the
// agent platform page, over the real filesystem server and the Gemini fake.
#include "agent_screens_rig.h"

#include "app/modules/module_hub_screen.h"
#include "app/modules/module_tile.h"
#include "design_system/zelk_card.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace zelk {
namespace {

using testing::AgentScreensRig;
using testing::FakeGeminiServer;
using testing::jsonReply;
using testing::waitUntil;

// Builds the body of one model turn whose single part is a function call. The explicit Json::array
// calls matter: nlohmann reads a braced list made up of string-first pairs as an object, while
// candidates and parts have to stay arrays.
QByteArray functionCall(const char* name, const Json& args) {
  const Json reply = {{"candidates",
                       Json::array({{{"content",
                                      {{"role", "model"},
                                       {"parts", Json::array({{{"functionCall", {{"name", name}, {"args", args}}}}})}}}}})}};
  return QByteArray::fromStdString(reply.dump());
}

// A file that can't be opened gives the same empty result as an empty file, so compare against
// non-empty content, as the checks for "hello" below do.
QByteArray fileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Works on whichever page is current, since it looks the field and button up by name; the test
// uses it on the agent workspace and on the servers screen. The replies for the model must be
// scripted before the call. A failing ASSERT returns from this helper alone, not from the test
// that called it.
void runTask(AgentScreensRig& rig, const QString& task) {
  auto* field = rig.find<QPlainTextEdit>(QStringLiteral("agent-task-field"));
  ASSERT_NE(field, nullptr);
  field->setPlainText(task);
  rig.click(QStringLiteral("agent-run"));
  // The run goes on after the click returns, and the button being enabled again is taken as its
  // end. It is looked up anew at each poll instead of being held across the run.
  ASSERT_TRUE(waitUntil([&rig] { return rig.find<QAbstractButton>(QStringLiteral("agent-run"))->isEnabled(); }));
}

TEST(AgentScreensJourney, FromTheProviderSettingsThroughTheServersAndTheAgentWorkspaceToThePlatformPage) {
  const QString script = testing::mcpServerScript("server-filesystem");
  ASSERT_TRUE(QFileInfo::exists(script)) << "run scripts/bootstrap: " << script.toStdString();
  QTemporaryDir folder;
  const QString notes = folder.filePath(QStringLiteral("notes.txt"));
  {
    // The inner block closes the file, so "hello" has been flushed to disk before the server
    // process reads it.
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
  }
  AgentScreensRig rig;
  // From the provider settings' "MCP servers" button.
  rig.router->go(QStringLiteral("/ai/providers"));
  ASSERT_TRUE(waitUntil([&rig] { return rig.find<QAbstractButton>(QStringLiteral("ai-providers-mcp")) != nullptr; }));
  rig.click(QStringLiteral("ai-providers-mcp"));
  ASSERT_EQ(rig.router->currentLocation(), QStringLiteral("/ai/mcp-servers"));
  // text() gives an empty string while the label is absent or hidden, so it can be polled until
  // the page has filled in.
  ASSERT_TRUE(waitUntil([&rig] { return rig.text(QStringLiteral("mcp-servers-empty-title")) == "No MCP servers yet"; }));
  QStringList presets;
  for (const char* id : {"filesystem", "memory", "everything"}) {
    auto* card = rig.find<ZelkCard>(QStringLiteral("mcp-preset-") + QLatin1String(id));
    ASSERT_NE(card, nullptr) << id;
    // Each card names its labels alike, so the lookup is confined to the card; searching the whole
    // page would give the first card's title three times.
    presets << rig.text(QStringLiteral("mcp-preset-title"), card) + " / " +
                   rig.text(QStringLiteral("mcp-preset-subtitle"), card);
  }
  EXPECT_EQ(presets, (QStringList{"Filesystem / Read and write files in one folder you choose. (14 tools)",
                                  "Memory / A knowledge graph the agent can add to and query. (9 tools)",
                                  "Everything / The reference server: echo, env, headers and sample tools. (16 tools)"}));

  rig.click(QStringLiteral("mcp-empty-custom"));
  // find() searches below the current page, so the dialog has to be a descendant of that page to
  // be found here and to be seen gone after saving.
  auto* dialog = rig.find<QDialog>(QStringLiteral("mcp-server-dialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add MCP server"));
  rig.find<QLineEdit>(QStringLiteral("mcp-server-label"), dialog)->setText(QStringLiteral("Files"));
  rig.find<QLineEdit>(QStringLiteral("mcp-server-command"), dialog)->setText(QStringLiteral("node"));
  // One argument per line: the script, then the folder the server may use. The command line
  // checked below joins the same two with blanks after "node".
  rig.find<QPlainTextEdit>(QStringLiteral("mcp-server-arguments"), dialog)->setPlainText(script + '\n' + folder.path());
  rig.click(QStringLiteral("mcp-server-save"), dialog);
  ASSERT_TRUE(waitUntil([&rig] { return rig.find<QDialog>(QStringLiteral("mcp-server-dialog")) == nullptr; }));
  // The label "Files" gives the prefix "files", which stands before the server's own tool names
  // from here on, as in files.read_file.
  EXPECT_EQ(rig.text(QStringLiteral("mcp-server-state")), QStringLiteral("Not connected — prefix \"files\""));
  EXPECT_EQ(rig.text(QStringLiteral("mcp-server-command-line")), QStringLiteral("node ") + script + ' ' + folder.path());

  rig.click(QStringLiteral("mcp-server-connect"));
  EXPECT_EQ(rig.text(QStringLiteral("mcp-server-status")), QStringLiteral("Starting node..."));
  // Connect stays enabled while the server starts; a second press leaves
  // the start under way as it is and starts no other process.
  rig.click(QStringLiteral("mcp-server-connect"));
  EXPECT_EQ(rig.text(QStringLiteral("mcp-server-status")), QStringLiteral("Starting node..."));
  // At this point the process may not have been spawned yet, so both 0 and 1 are right; 2 would
  // mean that the second press started another. The exact count is checked once the server is
  // connected.
  EXPECT_LE(testing::childProcessCount(), 1);
  ASSERT_TRUE(waitUntil([&rig] { return rig.find<QAbstractButton>(QStringLiteral("mcp-server-disconnect")) != nullptr; }));
  EXPECT_EQ(rig.runtime()->connections().size(), 1u);
  EXPECT_EQ(testing::childProcessCount(), 1);
  EXPECT_EQ(rig.text(QStringLiteral("mcp-server-status")),
            QStringLiteral("Connected to secure-filesystem-server 0.2.0 — 14 tools"));
  EXPECT_TRUE(rig.text(QStringLiteral("mcp-server-state")).startsWith(QStringLiteral("Mounted: files.read_file, ")))
      << rig.text(QStringLiteral("mcp-server-state")).toStdString();
  // The server's read-only hints, as the user reads them before any run.
  EXPECT_EQ(rig.text(QStringLiteral("mcp-server-approval")),
            QStringLiteral("Runs without asking: files.read_file, files.read_text_file, files.read_media_file, "
                           "files.read_multiple_files, files.list_directory, files.list_directory_with_sizes, "
                           "files.directory_tree, files.search_files, files.get_file_info, "
                           "files.list_allowed_directories\n"
                           "Asks before it runs: files.write_file, files.edit_file, files.create_directory, "
                           "files.move_file"));

  rig.click(QStringLiteral("mcp-open-agent"));
  EXPECT_EQ(rig.router->currentLocation(), QStringLiteral("/ai/agent"));
  // All 14 tools are mounted, the ten that run without asking and the four that ask first,
  // although the agent defined here does not own each of them, as the refused write further down
  // shows.
  EXPECT_EQ(rig.text(QStringLiteral("agent-tools-heading")), QStringLiteral("Tools mounted (14)"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-agents-heading")), QStringLiteral("Agents defined (1)"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-row-name")), QStringLiteral("Files assistant"));

  // The replies are used in order: the first asks for a file to be read, the second answers in
  // words once the tool's result has been sent back. One tool call thus costs two requests, the
  // number checked below.
  rig.gemini.http().setReplies(
      FakeGeminiServer::generateRoute(),
      {jsonReply(functionCall("files.read_text_file", {{"path", toStd(notes)}})),
       jsonReply(R"({"candidates":[{"content":{"parts":[{"text":"It says hello."}]}}]})")});
  runTask(rig, QStringLiteral("What does notes.txt say?"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-state")), QStringLiteral("done · 1 tools"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-ran")), QStringLiteral("Ran: files.read_text_file"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-text")), QStringLiteral("It says hello."));
  ASSERT_EQ(rig.gemini.http().received().size(), 2);
  const Json second = Json::parse(rig.gemini.http().received().at(1).body.toStdString());
  // Index 2 is the tool's result: contents[0] is the user's task and contents[1] the model's
  // function call. The value comes from the real file through the real server.
  EXPECT_EQ(second["contents"][2]["parts"][0]["functionResponse"]["response"]["result"], "hello");
  // rfind with position 0 can match at the very start only, so this is a starts-with test that
  // leaves the rest of the instruction open.
  EXPECT_EQ(second["systemInstruction"]["parts"][0]["text"].get<std::string>().rfind("You answer using the files", 0), 0u);

  const Json write = {{"path", toStd(notes)}, {"content", "overwritten"}};
  // One reply is enough, because the run ends when the agent refuses the tool and no result goes
  // back to the model.
  rig.gemini.http().setReplies(FakeGeminiServer::generateRoute(), {jsonReply(functionCall("files.write_file", write))});
  runTask(rig, QStringLiteral("Overwrite notes.txt"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-state")), QStringLiteral("failed · 0 tools"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-text")),
            QStringLiteral("The model asked for files.write_file, which this agent does not own."));
  EXPECT_EQ(fileText(notes), QByteArray("hello"));

  // The workspace was opened on top of the servers screen, so popping it returns there, with the
  // server still connected.
  rig.router->pop();
  ASSERT_EQ(rig.router->currentLocation(), QStringLiteral("/ai/mcp-servers"));
  // No new replies are set, so this run relies on the write call scripted above being served
  // again. Here the tool is accepted but has to wait for approval, where the workspace's agent
  // refused it outright.
  runTask(rig, QStringLiteral("Overwrite notes.txt"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-state")), QStringLiteral("awaitingApproval · 0 tools"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-ran")), QString());
  EXPECT_EQ(rig.text(QStringLiteral("agent-outcome-text")), QString());
  // The state label alone would not prove that the write was held back; the unchanged file does.
  EXPECT_EQ(fileText(notes), QByteArray("hello"));

  rig.router->go(QStringLiteral("/modules"));
  auto* hub = rig.page()->findChild<ModuleHubScreen*>();
  ASSERT_NE(hub, nullptr);
  auto* tile = hub->findChild<ModuleTile*>(QStringLiteral("module-agents"));
  ASSERT_NE(tile, nullptr);
  // The press goes to the card inside the tile and not through rig.click(), so the events it
  // leaves behind have to be processed by hand before the location is read.
  QTest::mouseClick(tile->card(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.router->currentLocation(), QStringLiteral("/agents"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-platform-agents")), QStringLiteral("Agents: 2"));
  EXPECT_EQ(rig.text(QStringLiteral("agent-platform-running")), QStringLiteral("Running: 0"));
}

}  // namespace
}  // namespace zelk
