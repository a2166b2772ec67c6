// MCP reading costs. A 20 MB result line split from 64 KiB reads and parsed
// (target under 300 ms, and within 12x of a 2 MB line: `ratio_20mb_vs_2mb`,
// near 10 for one pass over the bytes, after one untimed pass of each
// line), and a tools/list reply of 1,000 tools read into descriptors
// (target under 50 ms). `copy_ratio_20mb_vs_2mb`
// is the same ratio for only copying each line once into new memory: what
// the machine's caches make of the two sizes, before any parsing.
//
//
// Against a server process (a Python script) through the real transport:
// how long one long line holds the UI thread, as the longest turn of the
// event loop from the call until the client is gone (target under 50 ms):
// a 63 MiB line of "{}," that is refused and an accepted reply of 60 MiB of
// text; and the app's peak resident memory while a server writes 2 GB of
// 4 MiB lines of rows before it answers (target under 400 MiB). How long a
// call with a 10 MiB argument (a text with accents, quotes and line feeds)
// holds the UI thread, from the call until its reply (target under 50 ms).
// Three servers at once each answering two calls with 63 MiB lines of
// "{}," that are refused: the peak resident memory (target under 1,000
// MiB: what the client header states all servers' reading holds, some 810
// MiB, and the program itself) and what stays resident once all are
// refused (target under 300 MiB).
//
// What scripts/bench-check reads:
// bench-check: BM_McpLongResultLine line_20mb_ms < 300
// bench-check: BM_McpLongResultLine ratio_20mb_vs_2mb <= 12
// bench-check: BM_McpToolListing listing_ms < 50
// bench-check: BM_McpLongLineFromAServer longest_ui_ms < 50
// bench-check: BM_McpServerChatter peak_mb < 400
// bench-check: BM_McpLongArgument longest_ui_ms < 50
// bench-check: BM_McpServersTogether peak_mb < 1000
// bench-check: BM_McpServersTogether rss_after_mb < 300
#include "bench_support.h"
#include "core/async/launch.h"
#include "core/json/json.h"
#include "core/platform/mcp_transport.h"
#include "core/platform/timer_source.h"
#include "features/agents/data/mcp_stdio_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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
                             [](QByteArray, QString) {});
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
  // One reply per request: nothing to hold back.
  void setPaused(bool) override {}
  void send(QByteArray line) override {
    if (line.contains("\"tools/list\"")) m_listener.onLine(m_reply.toUtf8());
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

// Answers the handshake, and a tool call as its argument says: "empty", a
// 63 MiB line of empty objects; "text", 60 MiB of text; "chatter", 2 GB of
// 4 MiB lines of rows and then a short reply; "length", the length of the
// call's line.
constexpr char kServerScript[] = R"(import json, os, sys

shape = sys.argv[1]

def write(data):
    view = memoryview(data)
    while view:
        view = view[os.write(1, view):]

def reply(id, result):
    write((json.dumps({"jsonrpc": "2.0", "id": id, "result": result}, separators=(",", ":")) + "\n").encode())

for line in sys.stdin:
    message = json.loads(line)
    if "id" not in message:
        continue
    if message["method"] == "initialize":
        reply(message["id"], {"protocolVersion": "2025-06-18", "capabilities": {},
                              "serverInfo": {"name": "bench", "version": "1"}})
    elif message["method"] == "tools/call":
        head = '{"jsonrpc":"2.0","id":%s,"result":{"content":[' % json.dumps(message["id"])
        if shape == "empty":
            count = ((63 << 20) - len(head) - 5) // 3
            write((head + "{}," * count + "{}]}}\n").encode())
        elif shape == "text":
            write((head + '{"type":"text","text":"' + "x" * (60 << 20) + '"}]}}\n').encode())
        elif shape == "length":
            reply(message["id"], {"content": [{"type": "text", "text": str(len(line))}]})
        else:
            rows = [{"id": i, "name": "row %d" % i, "done": False} for i in range(94000)]
            note = (json.dumps({"jsonrpc": "2.0", "method": "notifications/message",
                                "params": {"level": "info", "data": rows}}, separators=(",", ":")) + "\n").encode()
            for _ in range((2 << 30) // len(note)):
                write(note)
            reply(message["id"], {"content": [{"type": "text", "text": "done"}]})
)";

template <typename T>
T awaitHere(QCoro::Task<T> task) {
  auto value = std::make_shared<std::optional<T>>();
  async::launch([](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<void> {
    into->emplace(co_await std::move(running));
  }(std::move(task), value));
  while (!*value) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return std::move(**value);
}

// A client of the script server answering with `shape`, past its handshake.
struct ScriptServer {
  explicit ScriptServer(const char* shape) {
    const QString script = folder.filePath(QStringLiteral("server.py"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(kServerScript) < 0) std::abort();
    file.close();
    auto transport = awaitHere(ProcessMcpTransport::start(QStringLiteral("python3"), {script, QLatin1String(shape)},
                                                          TimerSource::system()));
    client = std::make_shared<agent::McpStdioClient>(std::move(transport), TimerSource::system(), std::chrono::minutes(5));
    awaitHere(client->initialize());
  }

  QTemporaryDir folder;
  std::shared_ptr<agent::McpStdioClient> client;
};

QCoro::Task<void> callToolInto(std::shared_ptr<agent::McpStdioClient> client, std::shared_ptr<bool> done,
                               Json arguments) {
  try {
    co_await client->callTool(QStringLiteral("read"), std::move(arguments));
  } catch (...) {
  }
  *done = true;
}

// The longest turn of the event loop, in ms, from a tool call until its
// client is closed and gone.
double longestTurnOfACall(ScriptServer& server, Json arguments = Json::object()) {
  auto done = std::make_shared<bool>(false);
  double longest = 0;
  QElapsedTimer turn;
  turn.start();
  async::launch(callToolInto(server.client, done, std::move(arguments)));
  longest = static_cast<double>(turn.nsecsElapsed()) / 1e6;
  while (!*done) {
    turn.restart();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    longest = std::max(longest, static_cast<double>(turn.nsecsElapsed()) / 1e6);
  }
  auto closed = std::make_shared<bool>(false);
  async::launch([](std::shared_ptr<agent::McpStdioClient> client, std::shared_ptr<bool> into) -> QCoro::Task<void> {
    co_await client->close();
    *into = true;
  }(server.client, closed));
  while (!*closed) {
    turn.restart();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    longest = std::max(longest, static_cast<double>(turn.nsecsElapsed()) / 1e6);
  }
  turn.restart();
  server.client.reset();
  return std::max(longest, static_cast<double>(turn.nsecsElapsed()) / 1e6);
}

void BM_McpLongLineFromAServer(benchmark::State& state) {
  bench::application();
  double longestEmpty = 0;
  double longestText = 0;
  for (auto _ : state) {
    ScriptServer empty("empty");
    longestEmpty = std::max(longestEmpty, longestTurnOfACall(empty));
    ScriptServer text("text");
    longestText = std::max(longestText, longestTurnOfACall(text));
  }
  state.counters["empty_longest_ui_ms"] = longestEmpty;
  state.counters["text_longest_ui_ms"] = longestText;
  state.counters["longest_ui_ms"] = std::max(longestEmpty, longestText);
}

void BM_McpLongArgument(benchmark::State& state) {
  bench::application();
  // A note of 10 MiB in many languages, as an agent hands a document over.
  const std::string piece = "Der Salzweg ist gesperrt \u2014 \"bis sechs\", sagt \u00c9mile.\n\u6f6e\u304c\u5909\u308f\u308b\u3002\t";
  std::string text;
  text.reserve((std::size_t(10) << 20) + piece.size());
  while (text.size() < (std::size_t(10) << 20)) text += piece;
  double longest = 0;
  for (auto _ : state) {
    ScriptServer server("length");
    Json arguments = Json::object();
    arguments["path"] = "notes/salt-road.md";
    arguments["content"] = text;
    longest = std::max(longest, longestTurnOfACall(server, std::move(arguments)));
  }
  state.counters["longest_ui_ms"] = longest;
}

QCoro::Task<void> twoCallsInto(std::shared_ptr<agent::McpStdioClient> client, std::shared_ptr<int> done) {
  for (int call = 0; call < 2; ++call) {
    try {
      co_await client->callTool(QStringLiteral("read"), Json::object());
    } catch (...) {
    }
  }
  ++*done;
}

void BM_McpServersTogether(benchmark::State& state) {
  bench::application();
  for (auto _ : state) {
    std::vector<std::unique_ptr<ScriptServer>> servers;
    for (int i = 0; i < 3; ++i) servers.push_back(std::make_unique<ScriptServer>("empty"));
    bench::resetPeakMemory();
    auto done = std::make_shared<int>(0);
    for (const auto& server : servers) async::launch(twoCallsInto(server->client, done));
    while (*done < 3) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    state.counters["peak_mb"] = bench::peakMemoryMegabytes();
    state.counters["rss_after_mb"] = bench::statusMegabytes("VmRSS:");
    for (const auto& server : servers) {
      awaitHere([](std::shared_ptr<agent::McpStdioClient> client) -> QCoro::Task<bool> {
        co_await client->close();
        co_return true;
      }(server->client));
    }
  }
}

void BM_McpServerChatter(benchmark::State& state) {
  bench::application();
  for (auto _ : state) {
    ScriptServer server("chatter");
    bench::resetPeakMemory();
    const double before = bench::statusMegabytes("VmRSS:");
    const agent::McpToolCallResult result = awaitHere(server.client->callTool(QStringLiteral("read"), Json::object()));
    if (result.text != QLatin1String("done")) state.SkipWithError("the call did not end with its reply");
    state.counters["rss_before_mb"] = before;
    state.counters["peak_mb"] = bench::peakMemoryMegabytes();
    awaitHere([](std::shared_ptr<agent::McpStdioClient> client) -> QCoro::Task<bool> {
      co_await client->close();
      co_return true;
    }(server.client));
  }
}

}  // namespace

BENCHMARK(BM_McpLongResultLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_McpToolListing)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_McpLongLineFromAServer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_McpServerChatter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_McpLongArgument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_McpServersTogether)->Unit(benchmark::kMillisecond)->Iterations(1);
