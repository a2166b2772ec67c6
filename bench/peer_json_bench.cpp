// What JSON from a peer (an MCP server's line, a provider's reply) costs in
// memory, per byte of its text, for the shapes replies take: 200,000 rows of
// a query (about 9.2 MB), a tools/list of 10,000 tools with their schemas
// (about 9.6 MB), a list of coordinate pairs (nested lists) and a list of
// empty objects (what a crafted reply packs tightest).
//
// For each shape `<shape>_peak_x` is the process's peak resident memory
// while the text is read and the value dropped, over the text's length;
// `<shape>_count_x` is the most the budget counted, over the same length;
// `<shape>_held_vs_count` is what glibc's allocator holds for the finished
// value over what the budget counts for it (the count is of the same
// blocks, so near 1 and never below it).
//
// The budget allows 16 MiB plus ten times the text: ordinary replies (rows,
// tool lists) count under ten times their text, so they pass at any length
// up to the line cap, and the memory they take stays under that factor.
//
// Second, how long one MCP line holds the UI thread (`longest_ui_ms`, target
// under 50 ms): a 63 MiB line of rows that is read and a 63 MiB line of empty
// objects that is refused, each handed to the client as the transport does,
// timed per turn of the event loop until the call ends.
//
// What scripts/bench-check reads:
// bench-check: BM_PeerJsonMemory rows_count_x < 10
// bench-check: BM_PeerJsonMemory tools_count_x < 10
// bench-check: BM_PeerJsonMemory rows_peak_x < 10
// bench-check: BM_PeerJsonMemory tools_peak_x < 10
// bench-check: BM_PeerJsonMemory pairs_peak_x <= 1.05 * pairs_count_x
// bench-check: BM_PeerJsonMemory empty_peak_x <= 1.05 * empty_count_x
// bench-check: BM_PeerJsonMemory rows_held_vs_count <= 1
// bench-check: BM_PeerJsonMemory rows_held_vs_count >= 0.9
// bench-check: BM_PeerJsonMemory tools_held_vs_count <= 1
// bench-check: BM_PeerJsonMemory tools_held_vs_count >= 0.9
// bench-check: BM_PeerJsonMemory pairs_held_vs_count <= 1
// bench-check: BM_PeerJsonMemory pairs_held_vs_count >= 0.9
// bench-check: BM_McpLongLineOnTheUiThread longest_ui_ms < 50
#include "bench_support.h"
#include "core/async/launch.h"
#include "core/json/json.h"
#include "core/json/peer_json_budget.h"
#include "core/platform/mcp_transport.h"
#include "core/platform/timer_source.h"
#include "features/agents/data/mcp_stdio_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

namespace {

using namespace zelk;

// The reply lines the stand-in MCP server writes for the same shapes.
std::string rowsReply(int rows) {
  Json list = Json::array();
  for (int i = 0; i < rows; ++i) list.push_back({{"id", i}, {"name", "row " + std::to_string(i)}, {"done", false}});
  return toCompactJson(Json{{"jsonrpc", "2.0"},
                            {"id", 1},
                            {"result",
                             {{"content", Json::array({Json{{"type", "text"}, {"text", "rows"}}})},
                              {"structuredContent", {{"rows", list}}}}}});
}

std::string toolsReply(int count) {
  Json tools = Json::array();
  for (int i = 0; i < count; ++i) {
    Json properties = Json::object();
    for (const char* parameter : {"path", "query", "limit", "offset", "sort", "fields", "cursor"}) {
      properties[parameter] = {{"type", "string"},
                               {"description", std::string("The ") + parameter + " the tool works on, as the user named it."}};
    }
    tools.push_back({{"name", "tool_" + std::to_string(i)},
                     {"description", "Reads the workspace entries a query names and returns the matching rows "
                                     "with their identifiers, titles and the time each was last changed."},
                     {"inputSchema", {{"type", "object"}, {"properties", properties}, {"required", {"path", "query"}}}},
                     {"annotations", {{"title", "Tool " + std::to_string(i)}, {"readOnlyHint", true}}}});
  }
  return toCompactJson(Json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", {{"tools", tools}}}});
}

std::string listReply(std::size_t bytes, const std::string& item) {
  std::string text = R"({"jsonrpc":"2.0","id":1,"result":{"content":[)";
  text.reserve(bytes + item.size() + 8);
  while (text.size() + item.size() + 4 < bytes) text += item + ",";
  return text + item + "]}}";
}

void measureShape(benchmark::State& state, const char* name, const std::string& text, std::size_t budget) {
  const auto length = static_cast<double>(text.size());
  malloc_trim(0);
  const double before = bench::statusMegabytes("VmRSS:");
  bench::resetPeakMemory();
  JsonValueCost cost;
  const std::size_t heldBefore = mallinfo2().uordblks;
  double heldVsCount = 0;
  {
    Json value = parseJson(std::string_view(text), budget, &cost);
    heldVsCount = static_cast<double>(mallinfo2().uordblks - heldBefore) / static_cast<double>(cost.valueBytes);
    benchmark::DoNotOptimize(value.size());
  }
  state.counters[std::string(name) + "_text_mb"] = length / 1e6;
  state.counters[std::string(name) + "_peak_x"] = (bench::peakMemoryMegabytes() - before) * 1024 * 1024 / length;
  state.counters[std::string(name) + "_count_x"] = static_cast<double>(cost.peakBytes) / length;
  state.counters[std::string(name) + "_held_vs_count"] = heldVsCount;
}

void BM_PeerJsonMemory(benchmark::State& state) {
  const std::string rows = rowsReply(200'000);
  const std::string tools = toolsReply(10'000);
  const std::string pairs = listReply(8'000'000, "[12.5,-3.25]");
  const std::string empty = listReply(2'000'000, "{}");
  for (auto _ : state) {
    // Rows and tools under the budget they meet; the other two count more
    // than it allows at these lengths, so they are read without one.
    measureShape(state, "rows", rows, peerJsonValueBudget(rows.size()));
    measureShape(state, "tools", tools, peerJsonValueBudget(tools.size()));
    measureShape(state, "pairs", pairs, std::size_t(-1));
    measureShape(state, "empty", empty, std::size_t(-1));
  }
}

// Hands the client one prepared line as the process transport does: split
// from reads of 64 KiB, one read per turn of the event loop, whatever it is
// sent.
class OneLineTransport final : public McpTransport {
 public:
  explicit OneLineTransport(QByteArray line)
      : m_line(std::move(line)), m_splitter([this](QByteArray read) { m_listener.onLine(std::move(read)); }, [](QByteArray, QString) {}) {
    m_line.append('\n');
  }
  void listen(McpTransportListener listener) override { m_listener = std::move(listener); }
  // One line: nothing to hold back.
  void setPaused(bool) override {}
  void send(QByteArray) override { QTimer::singleShot(0, [this] { feed(); }); }
  QCoro::Task<void> close() override { co_return; }

 private:
  void feed() {
    constexpr qsizetype kRead = 64 * 1024;
    m_splitter.feed(m_line.mid(m_at, kRead));
    m_at += kRead;
    if (m_at < m_line.size()) QTimer::singleShot(0, [this] { feed(); });
  }

  QByteArray m_line;
  qsizetype m_at = 0;
  McpTransportListener m_listener;
  McpLineSplitter m_splitter;
};

QCoro::Task<void> callInto(std::shared_ptr<agent::McpStdioClient> client, std::shared_ptr<bool> done) {
  try {
    co_await client->callTool(QStringLiteral("read"), Json::object());
  } catch (...) {
  }
  *done = true;
}

// The longest turn of the event loop while the client takes `line`, in ms.
double longestTurn(const std::string& line) {
  auto client = std::make_shared<agent::McpStdioClient>(
      std::make_shared<OneLineTransport>(QByteArray::fromStdString(line)), TimerSource::system());
  auto done = std::make_shared<bool>(false);
  double longest = 0;
  QElapsedTimer turn;
  turn.start();
  async::launch(callInto(client, done));
  longest = static_cast<double>(turn.nsecsElapsed()) / 1e6;
  while (!*done) {
    turn.restart();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    longest = std::max(longest, static_cast<double>(turn.nsecsElapsed()) / 1e6);
  }
  turn.restart();
  client.reset();
  return std::max(longest, static_cast<double>(turn.nsecsElapsed()) / 1e6);
}

void BM_McpLongLineOnTheUiThread(benchmark::State& state) {
  bench::application();
  const std::size_t lineBytes = std::size_t(63) << 20;
  std::string rows = rowsReply(1'400'000);
  rows.append(lineBytes > rows.size() ? lineBytes - rows.size() : 0, ' ');
  const std::string empty = listReply(lineBytes, "{}");
  double longestRows = 0;
  double longestEmpty = 0;
  for (auto _ : state) {
    longestRows = std::max(longestRows, longestTurn(rows));
    longestEmpty = std::max(longestEmpty, longestTurn(empty));
  }
  state.counters["rows_line_mb"] = static_cast<double>(rows.size()) / 1e6;
  state.counters["rows_longest_ui_ms"] = longestRows;
  state.counters["empty_longest_ui_ms"] = longestEmpty;
  state.counters["longest_ui_ms"] = std::max(longestRows, longestEmpty);
}

}  // namespace

BENCHMARK(BM_PeerJsonMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_McpLongLineOnTheUiThread)->Unit(benchmark::kMillisecond)->Iterations(2);
