// The Gemini tool model against the Gemini loopback fake: request bodies,
// thought signatures, reading replies and building the model from settings.
#include "agent_test_support.h"

#include "core/auth/account_http_client.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/platform/timer_source.h"
#include "features/agents/data/gemini_tool_model.h"
#include "features/ai/data/http_gemini_client.h"
#include "support/ai/fake_ai_servers.h"
#include "support/in_memory_credential_store.h"

#include <QNetworkProxy>

namespace zelk {
namespace {

using agent::AgentState;
using agent::ToolRisk;
using testing::blockingWait;
using testing::FakeGeminiServer;
using testing::jsonReply;

struct GeminiToolRig {
  GeminiToolRig() {
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    gemini.configure(*store);
  }
  std::shared_ptr<agent::ToolCallingModel> model() {
    return blockingWait(agent::buildGeminiToolModel(store, TimerSource::system(), {}));
  }
  QByteArray sentBody(qsizetype index) { return gemini.http().received().at(index).body; }

  FakeGeminiServer gemini;
  std::shared_ptr<testing::InMemoryCredentialStore> store = std::make_shared<testing::InMemoryCredentialStore>();
};

agent::AgentTool fileReader(std::shared_ptr<int> runs) {
  agent::AgentTool tool = testing::recordingTool("fs.read", ToolRisk::readOnly, runs, {true, "Tide tables"});
  tool.description = QStringLiteral("Reads a file.");
  tool.requiredParameters = {QStringLiteral("path")};
  return tool;
}

TEST(GeminiToolModelTest, ATwoTurnRunSendsTheCallWithItsSignatureAndTheResultBack) {
  GeminiToolRig rig;
  rig.gemini.http().setReplies(
      FakeGeminiServer::generateRoute(),
      {jsonReply(R"({"candidates":[{"content":{"role":"model","parts":[{"text":"Let me look. "},)"
                 R"({"functionCall":{"name":"fs.read","args":{"path":"notes.txt"},"id":"c1"},"thoughtSignature":"sig-1"}]}}]})"),
       jsonReply(R"({"candidates":[{"content":{"parts":[{"text":" The tide "},{"text":"turns at six. "}]}}]})")});
  auto registry = std::make_shared<agent::ToolRegistry>();
  auto runs = std::make_shared<int>(0);
  registry->registerTool(fileReader(runs));
  registry->registerTool(agent::AgentTool{QStringLiteral("fs.list"), QString(), {}, ToolRisk::readOnly, {}});
  agent::ToolChatLoop loop(registry, rig.model());
  const agent::ToolChatOutcome outcome =
      blockingWait(loop.run(QStringLiteral("When does the tide turn?"), QStringLiteral("Answer briefly."), std::nullopt));
  EXPECT_EQ(outcome.state, AgentState::done);
  // Joined without a separator, trimmed once.
  EXPECT_EQ(outcome.text, QStringLiteral("The tide turns at six."));
  EXPECT_EQ(outcome.executedTools, QStringList{"fs.read"});

  const QByteArray declarations =
      R"("tools":[{"functionDeclarations":[{"name":"fs.read","description":"Reads a file.","parameters":)"
      R"({"type":"OBJECT","properties":{"path":{"type":"STRING"}},"required":["path"]}},)"
      R"({"name":"fs.list","description":"","parameters":{"type":"OBJECT","properties":{}}}]}])";
  EXPECT_EQ(rig.sentBody(0),
            R"({"contents":[{"role":"user","parts":[{"text":"When does the tide turn?"}]}],)"
            R"("systemInstruction":{"parts":[{"text":"Answer briefly."}]},)" + declarations + "}");
  EXPECT_EQ(rig.sentBody(1),
            R"({"contents":[{"role":"user","parts":[{"text":"When does the tide turn?"}]},)"
            R"({"role":"model","parts":[{"text":"Let me look."},)"
            R"({"functionCall":{"name":"fs.read","args":{"path":"notes.txt"},"id":"c1"},"thoughtSignature":"sig-1"}]},)"
            R"({"role":"user","parts":[{"functionResponse":{"name":"fs.read","id":"c1","response":{"result":"Tide tables"}}}]}],)"
            R"("systemInstruction":{"parts":[{"text":"Answer briefly."}]},)" + declarations + "}");
}

// A reply far under the size cap whose call arguments nest 100,000 deep
// fails the run with the reason; nothing recurses through it.
TEST(GeminiToolModelTest, AReplyNestedPastTheBoundFailsTheRun) {
  GeminiToolRig rig;
  std::string args;
  for (int i = 0; i < 100'000; ++i) args += "{\"x\":";
  args += "0";
  args += std::string(100'000, '}');
  rig.gemini.http().setReply(
      FakeGeminiServer::generateRoute(),
      jsonReply(QByteArray::fromStdString(R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"fs.read","args":)" +
                                          args + "}}]}}]}")));
  auto registry = std::make_shared<agent::ToolRegistry>();
  auto runs = std::make_shared<int>(0);
  registry->registerTool(fileReader(runs));
  agent::ToolChatLoop loop(registry, rig.model());
  try {
    blockingWait(loop.run(QStringLiteral("Read it."), QString(), std::nullopt));
    ADD_FAILURE() << "the reply was read";
  } catch (const JsonLimitException& refused) {
    EXPECT_EQ(refused.message(), QStringLiteral("The JSON text nests deeper than 512 levels."));
  }
  EXPECT_EQ(*runs, 0);
}

TEST(GeminiToolModelTest, RepliesAndRequestsFollowTheWireRules) {
  const agent::ToolChatReply reply = agent::GeminiToolModel::readReply(Json::parse(
      R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"a","args":[1,2]}},)"
      R"({"functionCall":{"name":""},"thoughtSignature":"skipped"},"not a part",)"
      R"({"functionCall":{"name":"b","args":{"k":1}},"thoughtSignature":"sig-b"}]}}]})"));
  ASSERT_EQ(reply.toolCalls.size(), 2u);
  EXPECT_EQ(reply.toolCalls[0].arguments, Json::object());
  EXPECT_EQ(reply.toolCalls[1].arguments, Json::parse(R"({"k":1})"));
  EXPECT_EQ(reply.text, std::nullopt);
  EXPECT_EQ(reply.metadata, Json::parse(R"({"thoughtSignatures":[null,"sig-b"]})"));

  // Sent back, only the second call carries its signature; two system
  // messages become one instruction; no tools, no "tools".
  std::vector<agent::ToolChatMessage> messages{
      {agent::ToolChatRole::system, QStringLiteral("First rule.")},
      {agent::ToolChatRole::system, QStringLiteral("Second rule.")},
      {agent::ToolChatRole::user, QStringLiteral("Go.")},
      {agent::ToolChatRole::assistant, QString(), reply.toolCalls, std::nullopt, std::nullopt, reply.metadata},
  };
  EXPECT_EQ(agent::GeminiToolModel::systemInstruction(messages), QStringLiteral("First rule.\nSecond rule."));
  EXPECT_EQ(toCompactJson(agent::GeminiToolModel::contents(messages)),
            R"([{"role":"user","parts":[{"text":"Go."}]},{"role":"model","parts":[)"
            R"({"functionCall":{"name":"a","args":{}}},{"functionCall":{"name":"b","args":{"k":1}},"thoughtSignature":"sig-b"}]}])");
  EXPECT_EQ(toCompactJson(HttpGeminiClient::generateContentBody(Json::array(), std::nullopt, QString())),
            R"({"contents":[]})");

  for (const char* empty : {R"({"candidates":[]})", R"({"usageMetadata":{}})"}) {
    const agent::ToolChatReply none = agent::GeminiToolModel::readReply(Json::parse(empty));
    EXPECT_EQ(none.text, std::nullopt);
    EXPECT_TRUE(none.toolCalls.empty());
    EXPECT_EQ(none.metadata, std::nullopt);
  }
}

TEST(GeminiToolModelTest, TheModelIsBuiltFromTheStoredSettings) {
  const struct {
    const char* name;
    std::optional<QString> key;
    std::optional<QString> auth;
    std::optional<QString> endpoint;
    bool built;
    QString headers;
  } cases[] = {
      {"a key of blanks gives no model", QStringLiteral("   "), std::nullopt, std::nullopt, false, QString()},
      {"no key gives no model", std::nullopt, std::nullopt, std::nullopt, false, QString()},
      {"a trimmed key in the key header", QStringLiteral("  gm-test \n"), std::nullopt, std::nullopt, true,
       "x-goog-api-key: gm-test"},
      {"the bearer style", QStringLiteral("gm-test"), QStringLiteral("bearer"), std::nullopt, true,
       "authorization: Bearer gm-test"},
      {"\"bearer \" is compared untrimmed", QStringLiteral("gm-test"), QStringLiteral("bearer "), std::nullopt, true,
       "x-goog-api-key: gm-test"},
      {"a key never goes over plain http to another computer", QStringLiteral("gm-test"), std::nullopt,
       QStringLiteral("http://10.1.2.3"), true, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GeminiToolRig rig;
    rig.gemini.configure(*rig.store, c.key, c.auth);
    if (!c.key) blockingWait(rig.store->remove(QStringLiteral("ai.gemini.api_key")));
    if (c.endpoint) blockingWait(rig.store->write(QStringLiteral("ai.gemini.endpoint"), *c.endpoint));
    const std::shared_ptr<agent::ToolCallingModel> model = rig.model();
    ASSERT_EQ(model != nullptr, c.built);
    if (!model) continue;
    const std::vector<agent::ToolChatMessage> messages{{agent::ToolChatRole::user, QStringLiteral("Hi.")}};
    QString error;
    try {
      blockingWait(model->next(messages, std::make_shared<std::vector<agent::AgentTool>>()));
    } catch (...) {
      error = aiErrorText(std::current_exception());
    }
    if (c.headers.isEmpty()) {
      EXPECT_EQ(error, QStringLiteral("Bad state: Gemini credentials are only sent over https or to this computer."));
      EXPECT_TRUE(rig.gemini.http().received().isEmpty());
      continue;
    }
    ASSERT_EQ(rig.gemini.http().received().size(), 1);
    const testing::FakeHttpRequest sent = rig.gemini.http().received().first();
    const QString header = c.headers.section(QStringLiteral(": "), 0, 0);
    EXPECT_EQ(sent.headers.value(header), c.headers.section(QStringLiteral(": "), 1));
    EXPECT_EQ(sent.headers.size() - sent.headers.contains(QStringLiteral("authorization")) -
                  sent.headers.contains(QStringLiteral("x-goog-api-key")),
              sent.headers.size() - 1)
        << "exactly one way of sending the key";
  }
}

}  // namespace
}  // namespace zelk
