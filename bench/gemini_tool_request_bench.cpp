// One turn's request body of the Gemini tool model: 500 offered tools and a
// 40-message conversation, from the loop's messages to the compact text that
// is sent. The target is under 20 ms (`body_ms`); the declarations are built
// once per run and reused, so they are measured apart (`declarations_ms`).
//
// What scripts/bench-check reads:
// bench-check: BM_GeminiToolRequestBody body_ms < 20
#include "core/json/json.h"
#include "features/agents/data/gemini_tool_model.h"
#include "features/ai/data/http_gemini_client.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace {

using namespace zelk;

// Yields 500 tools named `server.tool_0` to `server.tool_499`, each with two parameter names, so
// the declarations have a fixed size from run to run.
std::vector<agent::AgentTool> offeredTools() {
  std::vector<agent::AgentTool> tools;
  for (int i = 0; i < 500; ++i) {
    tools.push_back({QStringLiteral("server.tool_%1").arg(i),
                     QStringLiteral("Reads the entry %1 of the knowledge base and returns its text.").arg(i),
                     {QStringLiteral("path"), QStringLiteral("query")}, agent::ToolRisk::readOnly, {}});
  }
  return tools;
}

std::vector<agent::ToolChatMessage> conversation() {
  std::vector<agent::ToolChatMessage> messages{{agent::ToolChatRole::system, QStringLiteral("Answer briefly.")},
                                               {agent::ToolChatRole::user, QStringLiteral("Summarise the notes.")}};
  // The two opening messages plus two per turn land exactly on 40, after 19 turns (0 to 18). The
  // size is tested only between turns, so a call is never left without its result.
  for (int turn = 0; messages.size() < 40; ++turn) {
    // Turn numbers stay below 500, so each call names a tool that `offeredTools` lists.
    agent::ToolCallSpec call{QStringLiteral("server.tool_%1").arg(turn),
                             Json{{"path", "notes/" + std::to_string(turn) + ".md"}},
                             QStringLiteral("call-%1").arg(turn)};
    // The call is copied into the message, not moved, because its id and name are read again for
    // the result below. The one 512-character signature goes with the one call.
    messages.push_back({agent::ToolChatRole::assistant, QStringLiteral("Reading."), {call}, std::nullopt,
                        std::nullopt, Json{{"thoughtSignatures", Json::array({std::string(512, 's')})}}});
    messages.push_back({agent::ToolChatRole::tool, QString(2000, QLatin1Char('t')), {}, call.id, call.name});
  }
  return messages;
}

void BM_GeminiToolRequestBody(benchmark::State& state) {
  const std::vector<agent::AgentTool> tools = offeredTools();
  const std::vector<agent::ToolChatMessage> messages = conversation();
  auto start = std::chrono::steady_clock::now();
  // Built before the loop, so `declarations_ms` is a single sample while `body_ms` is a mean.
  const Json declarations = agent::GeminiToolModel::functionDeclarations(tools);
  const double declarationSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double seconds = 0;
  for (auto _ : state) {
    start = std::chrono::steady_clock::now();
    const Json body = HttpGeminiClient::generateContentBody(agent::GeminiToolModel::contents(messages), declarations,
                                                            agent::GeminiToolModel::systemInstruction(messages));
    // Serialising falls inside the timed span, and `DoNotOptimize` keeps the unused text from
    // being optimised away. `body` itself is destroyed after the clock is read, so freeing it
    // isn't counted in `body_ms`.
    benchmark::DoNotOptimize(toCompactJson(body));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Mean per iteration: 0.2 s summed over 20 iterations gives 10 ms.
  state.counters["body_ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
  state.counters["declarations_ms"] = 1000.0 * declarationSeconds;
}

}  // namespace

BENCHMARK(BM_GeminiToolRequestBody)->Unit(benchmark::kMillisecond)->Iterations(20);
