// The user's MCP server list: prefixes, tolerant decoding, the stored text
// and the presets.
#include "agent_test_support.h"

#include "features/agents/application/mcp_server_config_store.h"
#include "support/fake_preferences.h"

namespace zelk {
namespace {

using agent::McpServerConfig;

// Follows a server entry from its id to its tool prefix, from stored JSON to a config and back,
// and from a preset to a config. Prefixes, decoding and presets are plain calls checked against
// tables of cases. The store test awaits its loads and saves and passes the text between two
// stores through one FakePreferences. No state is shared between the tests.
TEST(McpServerConfigTest, ThePrefixKeepsLowerCaseLettersAndDigitsJoinedByUnderscores) {
  // Runs of other characters become one underscore and those at the ends vanish: "__Deep  Sea__"
  // gives "deep_sea" and "My Server!" gives "my_server". When nothing is left, as with an empty id
  // or one made of umlauts, the prefix falls back to "mcp".
  const struct {
    QString id;
    QString prefix;
  } cases[] = {{"My Server!", "my_server"}, {"filesystem-2", "filesystem_2"}, {"--!!", "mcp"},
               {"", "mcp"},                 {"äöü", "mcp"},                  {"__Deep  Sea__", "deep_sea"}};
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  for (const auto& c : cases) EXPECT_EQ((McpServerConfig{c.id, "L", "c", {}, true}.prefix()), c.prefix) << c.id.toStdString();
}

TEST(McpServerConfigTest, DecodingKeepsRunnableEntriesAndSkipsWhatItCannotRead) {
  // Unreadable text as a whole yields an empty list, while a bad entry costs just itself. A member
  // of the wrong type, such as a numeric id or "enabled":"yes", drops its entry. A wrong element
  // inside an arguments array drops that element alone: ["-y",7,"pkg",null] becomes "-y pkg".
  const struct {
    const char* name;
    const char* stored;
    QStringList entries;
  } cases[] = {
      {"invalid JSON", "[{", {}},
      {"not an array", R"({"id":"a"})", {}},
      {"non-object elements are skipped", R"([1,"x",{"id":"a","label":"A","command":"npx"}])", {"a A npx [] on"}},
      {"no \"enabled\" is enabled, no arguments none",
       R"([{"id":"a","label":"A","command":"npx","enabled":false},{"id":"b","label":"B","command":"node"}])",
       {"a A npx [] off", "b B node [] on"}},
      {"numbers among the arguments are dropped",
       R"([{"id":"a","label":"A","command":"npx","arguments":["-y",7,"pkg",null]}])", {"a A npx [-y pkg] on"}},
      {"a blank label is not loaded", R"([{"id":"a","label":"  ","command":"npx"}])", {}},
      {"ill-typed members skip their entry only",
       R"([{"id":3,"label":"A","command":"npx"},{"id":"b","label":"B","command":"npx","enabled":"yes"},)"
       R"({"id":"c","label":"C","command":"npx","arguments":{"a":1}},{"id":"d","label":"D","command":"npx"}])",
       {"d D npx [] on"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList entries;
    for (const McpServerConfig& server : agent::decodeMcpServers(QString::fromUtf8(c.stored))) {
      // Flattens the five fields into text such as "a A npx [-y pkg] on", so one list comparison
      // also shows which entries survived and in what order.
      entries << QStringLiteral("%1 %2 %3 [%4] %5")
                     .arg(server.id, server.label, server.command, server.arguments.join(' '),
                          server.enabled ? "on" : "off");
    }
    EXPECT_EQ(entries, c.entries);
  }
}

TEST(McpServerConfigTest, TheListIsStoredAsOneCompactArrayAndReadsBackTheSame) {
  auto preferences = std::make_shared<testing::FakePreferences>();
  agent::SharedPreferencesMcpServerConfigStore store(preferences);
  // Loading before anything was saved is no error and gives an empty list.
  EXPECT_TRUE(testing::blockingWait(store.load()).empty());
  // The path with a space shows that arguments stay separate array elements and are not joined
  // into a command line.
  const std::vector<McpServerConfig> servers{
      {"files", "My files", "npx", {"-y", "@modelcontextprotocol/server-filesystem", "/home/a b"}, true},
      {"notes", "Notes", "/usr/bin/notes-mcp", {}, false}};
  testing::blockingWait(store.save(servers));
  // Comparing the raw text fixes the key, the order of the members and the lack of whitespace.
  // Empty arguments are written as [] and not left out.
  EXPECT_EQ(preferences->getString(QStringLiteral("agent.mcp.servers")),
            QStringLiteral(R"([{"id":"files","label":"My files","command":"npx","arguments":["-y",)"
                           R"("@modelcontextprotocol/server-filesystem","/home/a b"],"enabled":true},)"
                           R"({"id":"notes","label":"Notes","command":"/usr/bin/notes-mcp","arguments":[],"enabled":false}])"));
  // A new store over the same preferences has to read the saved text, so nothing remembered by the
  // first store can make this pass.
  EXPECT_EQ(testing::blockingWait(agent::SharedPreferencesMcpServerConfigStore(preferences).load()), servers);
}

TEST(McpServerConfigTest, PresetsRunTheirPackageThroughNpxWithTheChosenFolderLast) {
  const std::vector<agent::McpServerPreset>& presets = agent::mcpServerPresets();
  // Stops the test here if the size is wrong, since the cases below index presets 0 to 2.
  ASSERT_EQ(presets.size(), 3u);
  const struct {
    std::size_t preset;
    // No folder and an empty folder both add no argument. Preset 1 takes no folder, so "/ignored"
    // must not show up in its arguments.
    std::optional<QString> folder;
    QStringList arguments;
  } cases[] = {
      {0, QStringLiteral("/home/me/My Notes"), {"-y", "@modelcontextprotocol/server-filesystem", "/home/me/My Notes"}},
      {0, std::nullopt, {"-y", "@modelcontextprotocol/server-filesystem"}},
      {0, QString(), {"-y", "@modelcontextprotocol/server-filesystem"}},
      {1, QStringLiteral("/ignored"), {"-y", "@modelcontextprotocol/server-memory"}},
      {2, std::nullopt, {"-y", "@modelcontextprotocol/server-everything"}},
  };
  for (const auto& c : cases) {
    const McpServerConfig config = presets[c.preset].toConfig(c.folder, QStringLiteral("new-id"));
    EXPECT_EQ(config.command, QStringLiteral("npx"));
    EXPECT_EQ(config.arguments, c.arguments);
    EXPECT_EQ(config.label, presets[c.preset].label);
    // A config made from a preset starts enabled, which is what automatic connection looks for.
    EXPECT_TRUE(config.enabled);
  }
}

}  // namespace
}  // namespace zelk
