// How a run ends, over a scripted model and recording tools.
#include "agent_test_support.h"
#include "core/errors.h"

namespace zelk {
namespace {

using agent::AgentState;
using agent::ToolChatReply;
using agent::ToolRisk;
using testing::toolCall;

// Runs ToolChatLoop to its end with a ScriptedToolModel for the replies and recordingTool entries
// that count their runs. The loop sends the prompt, runs the requested tools in order through the
// registry, sends their outputs back and asks the model again, until a reply has no calls, a tool
// stops the run or the turn limit is reached. The model keeps the conversation and the offered
// tools of each turn, and the tests read what the loop sent from there. Other tests cover the
// messages themselves, errors thrown by the model and the cutting of long outputs.
ToolChatReply calls(std::vector<agent::ToolCallSpec> specs, std::optional<QString> text = std::nullopt) {
  return {std::move(text), std::move(specs), std::nullopt};
}

TEST(ToolChatLoopTest, RunsEndAsTheirRepliesAndToolsSay) {
  const ToolChatReply answer{QStringLiteral("All read."), {}, std::nullopt};
  const struct {
    const char* name;
    // The script of the model. The case of six turns lists one reply and expects six model calls,
    // so the last reply is repeated once the script runs out.
    std::vector<ToolChatReply> replies;
    // Nothing and an empty text are the same to the loop: neither adds a system message.
    std::optional<QString> systemPrompt;
    // Nothing means that every registered tool may be used, whereas an empty set allows none.
    std::optional<QSet<QString>> onlyTools;
    AgentState state;
    // An empty optional differs from an empty text: a run waiting for approval has no text at all,
    // while a finished run without an answer has an empty one.
    std::optional<QString> text;
    // Names of the tools that ran, in order and with repeats. For read, write, read it holds the
    // first read alone, because the write stops the run before the third call.
    QStringList executed;
    int modelCalls;
    int readerRuns;
    int writerRuns;
  } cases[] = {
      {"done at the first reply", {answer}, std::nullopt, std::nullopt, AgentState::done, "All read.", {}, 1, 0, 0},
      {"a reply with neither text nor calls", {ToolChatReply{}}, std::nullopt, std::nullopt, AgentState::done,
       QString(), {}, 1, 0, 0},
      {"a read tool, then a write tool", {calls({toolCall("fs.read"), toolCall("fs.write"), toolCall("fs.read")})},
       std::nullopt, std::nullopt, AgentState::awaitingApproval, std::nullopt, {"fs.read"}, 1, 1, 0},
      {"a tool that is not registered", {calls({toolCall("fs.gone")})}, std::nullopt, std::nullopt, AgentState::failed,
       QString(), {}, 1, 0, 0},
      {"a tool the agent does not own is refused before the registry",
       {calls({toolCall("fs.read"), toolCall("fs.write")})}, std::nullopt, QSet<QString>{"fs.read"}, AgentState::failed,
       "The model asked for fs.write, which this agent does not own.", {"fs.read"}, 1, 1, 0},
      {"six turns of calls", {calls({toolCall("fs.read")})}, std::nullopt, std::nullopt, AgentState::failed,
       "The model kept calling tools after 6 turns.",
       {"fs.read", "fs.read", "fs.read", "fs.read", "fs.read", "fs.read"}, 6, 6, 0},
      {"an empty system prompt", {answer}, QString(), std::nullopt, AgentState::done, "All read.", {}, 1, 0, 0},
      {"an empty set of owned tools refuses every call", {calls({toolCall("fs.read")})}, std::nullopt, QSet<QString>{},
       AgentState::failed, "The model asked for fs.read, which this agent does not own.", {}, 1, 0, 0},
      {"the same tool twice is listed twice", {calls({toolCall("fs.read"), toolCall("fs.read")}, "Reading."), answer},
       QStringLiteral("Be careful."), std::nullopt, AgentState::done, "All read.", {"fs.read", "fs.read"}, 2, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Registry, counters and model are new for each case, so the counts start at 0.
    auto registry = std::make_shared<agent::ToolRegistry>();
    auto reads = std::make_shared<int>(0);
    auto writes = std::make_shared<int>(0);
    registry->registerTool(testing::recordingTool("fs.read", ToolRisk::readOnly, reads, {true, "file text"}));
    registry->registerTool(testing::recordingTool("fs.write", ToolRisk::write, writes));
    auto model = std::make_shared<testing::ScriptedToolModel>(c.replies);
    agent::ToolChatLoop loop(registry, model);
    const agent::ToolChatOutcome outcome =
        testing::blockingWait(loop.run(QStringLiteral("Read the notes."), c.systemPrompt, c.onlyTools));
    // Compared as text, so a failure prints the names of the states.
    EXPECT_EQ(toText(outcome.state), toText(c.state));
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.executedTools, c.executed);
    // The model stores one conversation per call, so their number is the number of turns.
    EXPECT_EQ(static_cast<int>(model->conversations.size()), c.modelCalls);
    EXPECT_EQ(*reads, c.readerRuns);
    EXPECT_EQ(*writes, c.writerRuns);

    const std::vector<agent::ToolChatMessage>& first = model->conversations.front();
    const bool system = c.systemPrompt && !c.systemPrompt->isEmpty();
    // The first turn holds the prompt alone, or the system message followed by the prompt.
    ASSERT_EQ(first.size(), system ? 2u : 1u);
    EXPECT_EQ(first.back().content, QStringLiteral("Read the notes."));
    // The same offered list, by identity, on every turn.
    for (const agent::OfferedTools& offered : model->offered) EXPECT_EQ(offered, model->offered.front());
    // A set of owned tools narrows the offer: {"fs.read"} offers 1 tool and an empty set 0,
    // against both registered tools without a set.
    EXPECT_EQ(model->offered.front()->size(), c.onlyTools ? static_cast<std::size_t>(c.onlyTools->size()) : 2u);
  }
}

TEST(ToolChatLoopTest, ToolOutputsGoBackAsToolMessagesAndModelErrorsEndTheRun) {
  auto registry = std::make_shared<agent::ToolRegistry>();
  auto reads = std::make_shared<int>(0);
  registry->registerTool(testing::recordingTool("fs.read", ToolRisk::readOnly, reads, {true, "file text"}));
  ToolChatReply first = calls({toolCall("fs.read", "call-1")}, QStringLiteral("Looking."));
  // Data the loop does not interpret. It has to return unchanged on the assistant message of the
  // next turn.
  first.metadata = Json{{"thoughtSignatures", Json::array({"sig"})}};
  auto model = std::make_shared<testing::ScriptedToolModel>(
      std::vector<ToolChatReply>{first, ToolChatReply{QStringLiteral("Done."), {}, std::nullopt}});
  agent::ToolChatLoop loop(registry, model);
  testing::blockingWait(loop.run(QStringLiteral("Read."), std::nullopt, std::nullopt));
  // The second turn, without a system prompt: the user's prompt, the assistant's reply with its
  // call, and the tool's output make 3 messages.
  const std::vector<agent::ToolChatMessage>& second = model->conversations.at(1);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[1].role, agent::ToolChatRole::assistant);
  EXPECT_EQ(second[1].content, QStringLiteral("Looking."));
  EXPECT_EQ(second[1].metadata, first.metadata);
  EXPECT_EQ(second[2].role, agent::ToolChatRole::tool);
  EXPECT_EQ(second[2].content, QStringLiteral("file text"));
  // The id ties the output to the call that asked for it.
  EXPECT_EQ(second[2].toolCallId, QStringLiteral("call-1"));
  EXPECT_EQ(second[2].toolName, QStringLiteral("fs.read"));

  class FailingModel final : public agent::ToolCallingModel {
   public:
    QCoro::Task<ToolChatReply> next(std::vector<agent::ToolChatMessage>, agent::OfferedTools) override {
      // The co_return after the throw is not reached, but it makes this function a coroutine. The
      // error is then stored in the task and appears when the loop awaits it, as with a real
      // request.
      throw StateError(QStringLiteral("Gemini request failed with HTTP 503."));
      co_return ToolChatReply{};
    }
  };
  agent::ToolChatLoop failing(registry, std::make_shared<FailingModel>());
  // An error from the model leaves run as an exception. A refused or unknown tool instead ends in
  // an outcome with the state failed.
  EXPECT_THROW(testing::blockingWait(failing.run(QStringLiteral("Read."), std::nullopt, std::nullopt)), StateError);
}

TEST(ToolChatLoopTest, AToolOutputPastTheBoundIsCutAndTheCutSaid) {
  constexpr qsizetype kBound = agent::ToolChatLoop::kMaxToolOutputChars;
  // Covers both sides of the limit. An output of exactly kBound characters passes unchanged; one
  // more is cut back to kBound characters and gains a note with the full length. The note comes on
  // top of the bound, so the sent text is longer than kBound. The last case is 4 * 1024 * 1024 =
  // 4194304 characters.
  const struct {
    qsizetype length;
    QString sent;
  } cases[] = {
      {kBound, QString(kBound, QLatin1Char('x'))},
      {kBound + 1, QString(kBound, QLatin1Char('x')) +
                       QStringLiteral("\n[Output cut: the tool returned %1 characters; only the first %2 are shown.]")
                           .arg(kBound + 1)
                           .arg(kBound)},
      {4 * 1024 * 1024, QString(kBound, QLatin1Char('x')) +
                            QStringLiteral("\n[Output cut: the tool returned 4194304 characters; only the first "
                                           "%1 are shown.]")
                                .arg(kBound)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    auto registry = std::make_shared<agent::ToolRegistry>();
    auto reads = std::make_shared<int>(0);
    registry->registerTool(
        testing::recordingTool("fs.read", ToolRisk::readOnly, reads, {true, QString(c.length, QLatin1Char('x'))}));
    auto model = std::make_shared<testing::ScriptedToolModel>(std::vector<ToolChatReply>{
        calls({toolCall("fs.read", "call-1")}), ToolChatReply{QStringLiteral("Done."), {}, std::nullopt}});
    agent::ToolChatLoop loop(registry, model);
    testing::blockingWait(loop.run(QStringLiteral("Read."), std::nullopt, std::nullopt));
    // The last message of the second turn is the tool's output as the model gets it.
    EXPECT_EQ(model->conversations.at(1).back().content, c.sent);
  }
}

}  // namespace
}  // namespace zelk
