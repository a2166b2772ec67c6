// MCP reading costs. A 20 MB result line split from 64 KiB reads and parsed
// (target under 300 ms, and within 12x of a 2 MB line: `ratio_20mb_vs_2mb`,
// near 10 for one pass over the bytes, after one untimed pass of each
// line), and a tools/list reply of 1,000 tools read into descriptors
// (target under 50 ms). `copy_ratio_20mb_vs_2mb`
// is the same ratio for only copying each line once into new memory: what
// the machine's caches make of the two sizes, before any parsing.
//
// What scripts/bench-check reads:
// bench-check: BM_McpLongResultLine line_20mb_ms < 300
// bench-check: BM_McpLongResultLine ratio_20mb_vs_2mb <= 12
// bench-check: BM_McpToolListing listing_ms < 50
#include "bench_support.h"
#include "core/async/launch.h"
#include "core/json/json.h"
#include "core/platform/mcp_transport.h"
#include "core/platform/timer_source.h"
#include "features/agents/data/mcp_stdio_client.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using namespace zelk;

QByteArray resultLine(qsizetype textBytes) {
  return QByteArray(R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":")") +
         QByteArray(textBytes, 'x') + QByteArray("\"}]}}\n");
}

double splitAndParse(const QByteArray& line) {
  return bench::seconds([&line] {
    std::size_t parsed = 0;
    // Parsed as the MCP client parses each line it is handed.
    McpLineSplitter splitter([&parsed](QByteArray text) { parsed += parseJson(text).size(); },
                             [](QString) {});
    for (qsizetype offset = 0; offset < line.size(); offset += 64 * 1024) splitter.feed(line.mid(offset, 64 * 1024));
    splitter.finish();
    benchmark::DoNotOptimize(parsed);
  });
}

double copyOnce(const QByteArray& line) {
  return bench::seconds([&line] {
    QByteArray copy(line.constData(), line.size());
    benchmark::DoNotOptimize(copy.data());
  });
}

void BM_McpLongResultLine(benchmark::State& state) {
  const QByteArray big = resultLine(20 * 1024 * 1024);
  const QByteArray small = resultLine(2 * 1024 * 1024);
  double bigSeconds = 0;
  double smallSeconds = 0;
  double bigCopy = 0;
  double smallCopy = 0;
  // One pass of each, untimed: the first 20 MB line is the first time the
  // process touches some 40 MB of new memory (the line and its string),
  // a page fault per page that costs more than the parse itself on a
  // virtual machine and is paid once, not per line.
  splitAndParse(big);
  splitAndParse(small);
  for (auto _ : state) {
    bigSeconds += splitAndParse(big);
    smallSeconds += splitAndParse(small);
    state.PauseTiming();
    bigCopy += copyOnce(big);
    smallCopy += copyOnce(small);
    state.ResumeTiming();
  }
  state.counters["line_20mb_ms"] = 1000.0 * bigSeconds / static_cast<double>(state.iterations());
  state.counters["ratio_20mb_vs_2mb"] = bigSeconds / smallSeconds;
  state.counters["copy_ratio_20mb_vs_2mb"] = bigCopy / smallCopy;
}

// Answers tools/list with a prepared reply, in process.
class ListingTransport final : public McpTransport {
 public:
  explicit ListingTransport(QString reply) : m_reply(std::move(reply)) {}
  void listen(McpTransportListener listener) override { m_listener = std::move(listener); }
  void send(const QString& line) override {
    if (line.contains(QLatin1String("\"tools/list\""))) m_listener.onLine(m_reply.toUtf8());
  }
  QCoro::Task<void> close() override { co_return; }

 private:
  QString m_reply;
  McpTransportListener m_listener;
};

QCoro::Task<void> listInto(std::shared_ptr<agent::McpStdioClient> client, std::shared_ptr<std::size_t> count) {
  *count = (co_await client->listTools()).size();
}

void BM_McpToolListing(benchmark::State& state) {
  bench::application();
  Json tools = Json::array();
  for (int i = 0; i < 1000; ++i) {
    tools.push_back(Json{{"name", "tool_" + std::to_string(i)},
                         {"description", "Reads one entry of the knowledge base."},
                         {"inputSchema", {{"type", "object"}, {"properties", {{"path", {{"type", "string"}}}}},
                                          {"required", Json::array({"path"})}}},
                         {"annotations", {{"readOnlyHint", true}}}});
  }
  const QString reply = toQString(toCompactJson(Json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", {{"tools", tools}}}}));
  double seconds = 0;
  for (auto _ : state) {
    auto client = std::make_shared<agent::McpStdioClient>(std::make_shared<ListingTransport>(reply),
                                                          TimerSource::system());
    auto count = std::make_shared<std::size_t>(0);
    seconds += bench::seconds([&] {
      async::launch(listInto(client, count));
      while (*count == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    benchmark::DoNotOptimize(*count);
  }
  state.counters["listing_ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_McpLongResultLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_McpToolListing)->Unit(benchmark::kMillisecond)->Iterations(10);
