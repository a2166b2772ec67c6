// The MCP transport and stdio client against the stand-in server program:
// line framing, the JSON-RPC exchange, failures that must end at once, and
// where a bare command is looked up.
#include "agent_test_support.h"

#include "core/async/launch.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/json/peer_json_budget.h"
#include "core/platform/mcp_transport.h"
#include "core/platform/timer_source.h"
#include "features/agents/application/mcp_server_runtime.h"
#include "features/agents/data/mcp_stdio_client.h"
#include "support/async/wait_until.h"
#include "support/peak_heap.h"
#include "support/scoped_environment.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <map>
#include <optional>

#include <sys/stat.h>

namespace zelk {
namespace {

using agent::McpStdioClient;
using testing::blockingWait;

const QString kFakeServer = QStringLiteral(ZELK_FAKE_MCP_SERVER);

template <typename T>
QString failureText(QCoro::Task<T> task) {
  try {
    blockingWait(std::move(task));
  } catch (...) {
    return aiErrorText(std::current_exception());
  }
  return QStringLiteral("<no failure>");
}

// The application's timers, whose delays are cut to a limit once one is set:
// a test sets it after the handshake, so that a slow start of the server on
// a busy machine cannot run out the short limit meant for a later request.
// A test may also run out at once every timer still pending.
class LimitAfterHandshake final : public TimerSource {
 public:
  void cutTo(std::chrono::milliseconds limit) { m_limit = limit; }
  void runOutAll() {
    for (auto& [id, callback] : std::exchange(m_pending, {})) {
      TimerSource::system().cancel(id);
      callback();
    }
  }
  TimerId startSingleShot(std::chrono::milliseconds delay, std::function<void()> callback) override {
    auto slot = std::make_shared<TimerId>();
    const TimerId id =
        TimerSource::system().startSingleShot(m_limit ? std::min(delay, *m_limit) : delay, [this, slot] {
          const auto found = m_pending.find(*slot);
          if (found == m_pending.end()) return;
          const std::function<void()> callback = std::move(found->second);
          m_pending.erase(found);
          callback();
        });
    *slot = id;
    m_pending.emplace(id, std::move(callback));
    return id;
  }
  void cancel(TimerId id) override {
    m_pending.erase(id);
    TimerSource::system().cancel(id);
  }

 private:
  std::optional<std::chrono::milliseconds> m_limit;
  std::map<TimerId, std::function<void()>> m_pending;
};

struct FakeServerRig {
  explicit FakeServerRig(const QString& scenario, std::chrono::milliseconds requestTimeout = std::chrono::seconds(30),
                         std::chrono::milliseconds exitWait = std::chrono::seconds(5),
                         qsizetype maxLineBytes = McpLineSplitter::kDefaultMaxLineBytes,
                         std::chrono::milliseconds longLineStall = McpProcessLimits{}.longLineStall) {
    testing::ScopedEnvironment home;
    home.set("HOME", folder.path().toLocal8Bit());
    transport = blockingWait(ProcessMcpTransport::start(kFakeServer, {scenario}, TimerSource::system(),
                                                        {exitWait, maxLineBytes, longLineStall}));
    client = std::make_unique<McpStdioClient>(transport, timers, requestTimeout);
  }
  ~FakeServerRig() {
    if (client) blockingWait(client->close());
  }
  QString log() const { return folder.filePath(QStringLiteral("fake-mcp.log")); }
  QStringList received() const {
    QFile file(log());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  QTemporaryDir folder;
  LimitAfterHandshake timers;
  std::shared_ptr<ProcessMcpTransport> transport;
  std::unique_ptr<McpStdioClient> client;
};

TEST(McpClientTest, TheHandshakeListingAndCallsGoOutAsNumberedLines) {
  for (const char* scenario : {"basic", "stderr"}) {
    SCOPED_TRACE(scenario);
    FakeServerRig rig(QString::fromLatin1(scenario));
    const agent::McpServerInfo info = blockingWait(rig.client->initialize());
    EXPECT_EQ(info.name, QStringLiteral("fake-mcp"));
    EXPECT_EQ(info.version, QStringLiteral("0.1.0"));
    const std::vector<agent::McpToolDescriptor> tools = blockingWait(rig.client->listTools());
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].name, QStringLiteral("read"));
    EXPECT_EQ(tools[0].required, QStringList{"path"});
    EXPECT_TRUE(tools[0].readOnly);
    EXPECT_FALSE(tools[1].readOnly) << "\"true\" as text is no hint";
    const agent::McpToolCallResult result =
        blockingWait(rig.client->callTool(QStringLiteral("read"), Json{{"path", "a.txt"}}));
    EXPECT_EQ(result.text, QStringLiteral("first\nsecond {\"path\":\"a.txt\"}"));
    EXPECT_FALSE(result.isError);
    EXPECT_TRUE(blockingWait(rig.client->callTool(QStringLiteral("fail"), Json::object())).isError);
    EXPECT_EQ(rig.received(),
              (QStringList{
                  R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
                  R"("capabilities":{},"clientInfo":{"name":"Zelk Talvenor Studio","version":"1.0.0"}}})",
                  R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                  R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{}})",
                  R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not supported."}})",
                  R"({"jsonrpc":"2.0","id":"ping-a","error":{"code":-32601,"message":"Method not supported."}})",
                  R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"read","arguments":{"path":"a.txt"}}})",
                  R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"fail","arguments":{}}})"}));
  }
}

TEST(McpClientTest, FailingRepliesEndTheirRequestAtOnce) {
  const struct {
    const char* scenario;
    QString first;
    QString second;
  } cases[] = {
      {"error-empty", "MCP error 0: Unknown MCP error.", "MCP error 0: Unknown MCP error."},
      {"error-ill-typed", "MCP error 0: Unknown MCP error.", "MCP error 0: Unknown MCP error."},
      {"withhold", "TimeoutException: MCP request \"tools/call\" timed out.", "<no failure>"},
      {"exit-pending", "Bad state: MCP server closed the connection.", "Bad state: MCP server closed the connection."},
      {"invalid-utf8", "<no failure>", "<no failure>"},
      {"invalid-utf8-reply", "Bad state: The MCP server sent a reply that is not valid UTF-8.",
       "Bad state: The MCP server sent a reply that is not valid UTF-8."},
      {"invalid-utf8-long-reply", "Bad state: The MCP server sent a reply that is not valid UTF-8.",
       "Bad state: The MCP server sent a reply that is not valid UTF-8."},
      {"deep-id",
       "Bad state: The MCP server sent a message that was refused: The JSON text nests deeper than 512 levels.",
       "Bad state: The MCP server sent a message that was refused: The JSON text nests deeper than 512 levels."},
      {"big", "<no failure>", "<no failure>"},
      {"flood", "Bad state: The server wrote a line longer than 67108864 bytes; its connection was closed.",
       "Bad state: MCP server closed the connection."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    FakeServerRig rig(QString::fromLatin1(c.scenario), std::chrono::minutes(1));
    blockingWait(rig.client->initialize());
    // The withheld reply's request times out; a request that should fail at
    // once would otherwise wait out the minute.
    if (QLatin1String(c.scenario) == QLatin1String("withhold")) rig.timers.cutTo(std::chrono::milliseconds(200));
    EXPECT_EQ(failureText(rig.client->callTool(QStringLiteral("read"), Json::object())), c.first);
    EXPECT_EQ(failureText(rig.client->callTool(QStringLiteral("read"), Json::object())), c.second);
  }
}

// A line is bounded by the transport's cap; what it costs once read is
// bounded by its length: a reply of 63 MiB of "{}," (which would take over
// thirty times that as values, what freeing them takes included) ends its
// request with the reason, within the values' budget and the line itself.
TEST(McpClientTest, AReplyOfManySmallValuesIsRefusedWithinAFewTimesItsLength) {
  constexpr std::size_t kLineBytes = std::size_t(63) << 20;
  FakeServerRig rig(QStringLiteral("many-values"), std::chrono::minutes(2));
  blockingWait(rig.client->initialize());
  QString failure;
  const std::optional<std::size_t> peak =
      testing::peakHeapGrowth([&] { failure = failureText(rig.client->callTool(QStringLiteral("read"), Json::object())); });
  EXPECT_EQ(failure,
            QStringLiteral("Bad state: The MCP server sent a message that was refused: The JSON text holds more values "
                           "than its length allows (over %1 bytes of memory).")
                .arg(peerJsonValueBudget(kLineBytes)));
  if (!peak) GTEST_SKIP() << "the heap is counted only under the address sanitizer";
  EXPECT_LT(*peak, peerJsonValueBudget(kLineBytes) + 2 * kLineBytes) << *peak / (1 << 20) << " MiB";
}

// Ordinary replies of many small values, far below the line cap, are read:
// a query's 200,000 rows (about 9.2 MB) and a listing of 10,000 tools with
// their schemas (about 9.6 MB).
TEST(McpClientTest, OrdinaryRepliesOfManySmallValuesAreRead) {
  {
    FakeServerRig rig(QStringLiteral("rows"), std::chrono::minutes(2));
    blockingWait(rig.client->initialize());
    EXPECT_EQ(blockingWait(rig.client->callTool(QStringLiteral("read"), Json::object())).text,
              QStringLiteral("200000 rows"));
  }
  {
    FakeServerRig rig(QStringLiteral("many-tools"), std::chrono::minutes(2));
    blockingWait(rig.client->initialize());
    const std::vector<agent::McpToolDescriptor> tools = blockingWait(rig.client->listTools());
    ASSERT_EQ(tools.size(), 10'000u);
    EXPECT_EQ(tools.back().name, QStringLiteral("tool_9999"));
    EXPECT_EQ(tools.back().required, (QStringList{"path", "query"}));
  }
}

// A server may write without pause before it answers, here 96 MB of rows
// in lines of 1.5 MB: the transport reads no more while a line waits to be
// parsed, so what the app holds of it stays within two lines at the cap and
// the parse budget of one, whatever the server writes.
TEST(McpClientTest, AServerWritingWithoutPauseIsReadOnlyAsItsLinesAreParsed) {
  constexpr qsizetype kCap = qsizetype(2) << 20;
  FakeServerRig rig(QStringLiteral("chatter"), std::chrono::minutes(2), std::chrono::seconds(5), kCap);
  blockingWait(rig.client->initialize());
  agent::McpToolCallResult result;
  const std::optional<std::size_t> peak = testing::peakHeapGrowth(
      [&] { result = blockingWait(rig.client->callTool(QStringLiteral("read"), Json{{"path", "a.txt"}})); });
  EXPECT_EQ(result.text, QStringLiteral("first\nsecond {\"path\":\"a.txt\"}"));
  if (!peak) GTEST_SKIP() << "the heap is counted only under the address sanitizer";
  // One read of 64 KiB and the client's own small values besides.
  constexpr std::size_t kSmall = std::size_t(1) << 20;
  EXPECT_LT(*peak, 2 * std::size_t(kCap) + peerJsonValueBudget(kCap) + kSmall) << *peak / (1 << 20) << " MiB";
}

// A server's requests are answered, but not into a pipe it does not read:
// answers waiting to be written past a little are dropped, so a server
// sending requests with ids of 256 KB (the answers echo them) without
// reading cannot make the app hold 50 MB of answers. Its output is still
// read, so its reply comes.
TEST(McpClientTest, AnswersToAServerThatDoesNotReadDoNotPileUp) {
  FakeServerRig rig(QStringLiteral("deaf"), std::chrono::minutes(1));
  blockingWait(rig.client->initialize());
  QString failure;
  const std::optional<std::size_t> peak = testing::peakHeapGrowth(
      [&] { failure = failureText(rig.client->callTool(QStringLiteral("read"), Json::object())); });
  EXPECT_EQ(failure, QStringLiteral("<no failure>"));
  if (!peak) GTEST_SKIP() << "the heap is counted only under the address sanitizer";
  EXPECT_LT(*peak, std::size_t(8) << 20) << *peak / (1 << 20) << " MiB";
}

QCoro::Task<void> callInto(agent::McpStdioClient* client, std::shared_ptr<QString> error) {
  try {
    co_await client->callTool(QStringLiteral("read"), Json::object());
    *error = QStringLiteral("<no failure>");
  } catch (...) {
    *error = aiErrorText(std::current_exception());
  }
}

QCoro::Task<void> callWithText(agent::McpStdioClient* client, qsizetype bytes, std::shared_ptr<QString> outcome) {
  Json arguments = Json::object();
  arguments["text"] = std::string(static_cast<std::size_t>(bytes), 'a');
  try {
    const agent::McpToolCallResult result = co_await client->callTool(QStringLiteral("read"), std::move(arguments));
    *outcome = result.text.section(QLatin1Char(' '), 0, 0);
  } catch (...) {
    *outcome = aiErrorText(std::current_exception());
  }
}

// A server may write before it reads on: its whole reply (one that does one
// thing at a time, or whose output blocks while the pipe is full), or notes
// of its progress while it reads. Its output is read whatever still waits
// to be written to it, so calls with arguments of megabytes in flight are
// answered (the reply names the length of the arguments it was sent), and
// they reach the server whole, in the order they were made.
TEST(McpClientTest, AServerThatWritesBeforeItReadsOnAnswersCallsOfMegabytes) {
  const struct {
    const char* scenario;
    std::vector<qsizetype> texts;
  } cases[] = {
      {"reply-first", {10, qsizetype(2) << 20, 10}},
      {"notes-while-reading", {qsizetype(10) << 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    FakeServerRig rig(QString::fromLatin1(c.scenario), std::chrono::seconds(20));
    blockingWait(rig.client->initialize());
    std::vector<std::shared_ptr<QString>> outcomes;
    QStringList expected;
    for (const qsizetype bytes : c.texts) {
      outcomes.push_back(std::make_shared<QString>());
      async::launch(callWithText(rig.client.get(), bytes, outcomes.back()));
      // {"text":"…"}
      expected << QString::number(bytes + 11);
    }
    ASSERT_TRUE(testing::waitUntil([&] {
      return std::none_of(outcomes.begin(), outcomes.end(), [](const auto& outcome) { return outcome->isEmpty(); });
    }));
    QStringList outcomeTexts;
    for (const auto& outcome : outcomes) outcomeTexts << *outcome;
    EXPECT_EQ(outcomeTexts, expected);
    QStringList sent;
    for (const QString& line : rig.received()) {
      if (line.contains(QLatin1String("\"tools/call\""))) sent << QString::number(line.section(QLatin1String("\"arguments\":"), 1).size() - 2);
    }
    EXPECT_EQ(sent, expected);
  }
}

// A line past 1 MiB holds a share of one budget for all servers from its
// first MiB until its listener lets it go: with the default cap, two such
// lines at a time. A third server's long line waits, its server with it,
// and comes once a share is given back.
TEST(McpClientTest, LongLinesOfAllServersShareOneBudget) {
  struct Server {
    std::shared_ptr<ProcessMcpTransport> transport;
    std::shared_ptr<void> share;
    qsizetype received = 0;
  };
  std::vector<Server> servers(3);
  for (Server& server : servers) {
    server.transport =
        blockingWait(ProcessMcpTransport::start(kFakeServer, {QStringLiteral("long-line")}, TimerSource::system()));
  }
  for (Server& server : servers) {
    server.transport->listen({[&server](QByteArray line) {
                                server.received = line.size();
                                server.share = server.transport->takeLineShare();
                              },
                              [](QByteArray, QString) {}, [] {}, {}, {}});
  }
  const auto delivered = [&servers] {
    return std::count_if(servers.begin(), servers.end(), [](const Server& server) { return server.received > 0; });
  };
  ASSERT_TRUE(testing::waitUntil([&] { return delivered() == 2; }));
  for (int turn = 0; turn < 50; ++turn) testing::drainEvents();
  EXPECT_EQ(delivered(), 2);
  const auto holder = std::find_if(servers.begin(), servers.end(), [](const Server& server) { return server.received > 0; });
  EXPECT_NE(holder->share, nullptr);
  holder->share.reset();
  ASSERT_TRUE(testing::waitUntil([&] { return delivered() == 3; }));
  for (const Server& server : servers) EXPECT_EQ(server.received, qsizetype(2) << 20);
  for (Server& server : servers) {
    server.share.reset();
    blockingWait(server.transport->close());
  }
}

// Long lines of many servers are read one at a time: three servers each
// writing two lines of empty objects, each refused for its values, cost
// their lines and the values of one, not of three.
TEST(McpClientTest, LongLinesOfManyServersAreReadOneAtATime) {
  constexpr qsizetype kCap = qsizetype(4) << 20;
  std::vector<std::unique_ptr<FakeServerRig>> rigs;
  for (int i = 0; i < 3; ++i) {
    rigs.push_back(std::make_unique<FakeServerRig>(QStringLiteral("many-values-twice"), std::chrono::minutes(1),
                                                   std::chrono::seconds(5), kCap));
    blockingWait(rigs.back()->client->initialize());
  }
  std::vector<std::shared_ptr<QString>> outcomes;
  const std::optional<std::size_t> peak = testing::peakHeapGrowth([&] {
    for (const auto& rig : rigs) {
      outcomes.push_back(std::make_shared<QString>());
      async::launch(callInto(rig->client.get(), outcomes.back()));
    }
    ASSERT_TRUE(testing::waitUntil([&] {
      return std::none_of(outcomes.begin(), outcomes.end(), [](const auto& outcome) { return outcome->isEmpty(); });
    }));
  });
  for (const auto& outcome : outcomes) {
    EXPECT_TRUE(outcome->startsWith(QLatin1String("Bad state: The MCP server sent a message that was refused"))) << outcome->toStdString();
  }
  if (!peak) GTEST_SKIP() << "the heap is counted only under the address sanitizer";
  // All six lines at the cap, the values of one, and a little besides.
  constexpr std::size_t kSmall = std::size_t(4) << 20;
  EXPECT_LT(*peak, 6 * std::size_t(kCap) + peerJsonValueBudget(kCap) + kSmall) << *peak / (1 << 20) << " MiB";
}

// Long lines are parsed one at a time across all servers: a first reply of
// 2 MiB, with no short limit, waits out any line still parsed from before
// (an earlier test's), so that a limit cut afterwards counts only what
// follows.
void answerOnceUnhurried(FakeServerRig& rig) {
  blockingWait(rig.client->initialize());
  EXPECT_EQ(failureText(rig.client->callTool(QStringLiteral("read"), Json::object())), QStringLiteral("<no failure>"));
}

// A long line that stops growing, or whose call has timed out, gives its
// share back and is refused: two servers holding both shares in the middle
// of a line do not keep a third server's replies of 2 MiB waiting past a
// second. A stalled line's call fails at once with the reason.
TEST(McpClientTest, AStalledOrAbandonedLongLineGivesItsShareBack) {
  constexpr std::chrono::milliseconds kShortWait(200);
  const struct {
    const char* scenario;
    std::chrono::milliseconds stall;
    bool callTimesOut;
    QString failure;
  } cases[] = {
      {"stall", kShortWait, false,
       "Bad state: The server stopped writing in the middle of a line longer than 1 MiB; the line was refused."},
      {"trickle", McpProcessLimits{}.longLineStall, true, "TimeoutException: MCP request \"tools/call\" timed out."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    FakeServerRig answering(QStringLiteral("two-mib"), std::chrono::seconds(30), kShortWait);
    answerOnceUnhurried(answering);
    std::vector<std::unique_ptr<FakeServerRig>> holders;
    std::vector<std::shared_ptr<QString>> outcomes;
    for (int i = 0; i < 2; ++i) {
      holders.push_back(std::make_unique<FakeServerRig>(QString::fromLatin1(c.scenario), std::chrono::seconds(30),
                                                        kShortWait, McpLineSplitter::kDefaultMaxLineBytes, c.stall));
      FakeServerRig& holder = *holders.back();
      blockingWait(holder.client->initialize());
      outcomes.push_back(std::make_shared<QString>());
      async::launch(callInto(holder.client.get(), outcomes.back()));
      ASSERT_TRUE(testing::waitUntil([&] { return holder.received().contains(QStringLiteral("holding")); }));
    }
    // Their calls time out once both lines hold their shares.
    if (c.callTimesOut) {
      for (const auto& holder : holders) holder->timers.runOutAll();
    }
    answering.timers.cutTo(std::chrono::seconds(1));
    for (int call = 0; call < 3; ++call) {
      EXPECT_EQ(failureText(answering.client->callTool(QStringLiteral("read"), Json::object())),
                QStringLiteral("<no failure>"))
          << call;
    }
    ASSERT_TRUE(testing::waitUntil([&] {
      return std::none_of(outcomes.begin(), outcomes.end(), [](const auto& outcome) { return outcome->isEmpty(); });
    }));
    for (const auto& outcome : outcomes) EXPECT_EQ(*outcome, c.failure);
  }
}

// Calls each server, its outcome into `outcomes`, and waits until each has
// written "holding": its reply holds a share of the long-line budget.
bool callUntilEachHolds(const std::vector<std::unique_ptr<FakeServerRig>>& rigs,
                        std::vector<std::shared_ptr<QString>>& outcomes) {
  for (const auto& rig : rigs) {
    outcomes.push_back(std::make_shared<QString>());
    async::launch(callInto(rig->client.get(), outcomes.back()));
  }
  return testing::waitUntil([&rigs] {
    return std::all_of(rigs.begin(), rigs.end(),
                       [](const auto& rig) { return rig->received().contains(QStringLiteral("holding")); });
  });
}

// Servers whose long lines come slowly hold the long-line budget no longer
// than their pace earns while another server waits: two adding a byte at a
// time just inside the stall wait, or eight pausing just short of it in
// each line, beside a server answering with replies of 2 MiB, which are
// each read within a second. The slow servers' calls end, refused or
// answered, never left to time out.
void slowLongLinesBesideAnAnsweringServer(std::chrono::milliseconds stall) {
  const struct {
    QString scenario;
    int servers;
  } cases[] = {
      {QStringLiteral("trickle-bytes:%1").arg(stall.count() * 9 / 10), 2},
      {QStringLiteral("pause:%1").arg(stall.count() * 19 / 20), 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario.toStdString());
    FakeServerRig answering(QStringLiteral("two-mib"), std::chrono::seconds(30), std::chrono::milliseconds(200),
                            McpLineSplitter::kDefaultMaxLineBytes, stall);
    answerOnceUnhurried(answering);
    std::vector<std::unique_ptr<FakeServerRig>> slow;
    std::vector<std::shared_ptr<QString>> outcomes;
    for (int i = 0; i < c.servers; ++i) {
      slow.push_back(std::make_unique<FakeServerRig>(c.scenario, std::chrono::seconds(30), std::chrono::milliseconds(200),
                                                     McpLineSplitter::kDefaultMaxLineBytes, stall));
      blockingWait(slow.back()->client->initialize());
    }
    // Every slow server has held a share once, as a server that has been
    // on for a while has.
    ASSERT_TRUE(callUntilEachHolds(slow, outcomes));
    answering.timers.cutTo(std::chrono::seconds(1));
    for (int call = 0; call < 3; ++call) {
      EXPECT_EQ(failureText(answering.client->callTool(QStringLiteral("read"), Json::object())),
                QStringLiteral("<no failure>"))
          << call;
    }
    EXPECT_TRUE(testing::waitUntil(
        [&] { return std::none_of(outcomes.begin(), outcomes.end(), [](const auto& outcome) { return outcome->isEmpty(); }); },
        20'000));
    for (const auto& outcome : outcomes) {
      EXPECT_TRUE(*outcome == QLatin1String("<no failure>") ||
                  outcome->startsWith(QLatin1String("Bad state: The server wrote a line longer than 1 MiB too slowly")))
          << outcome->toStdString();
    }
  }
}

TEST(McpClientTest, SlowLongLinesOfOtherServersDoNotHoldUpAReply) {
  slowLongLinesBesideAnAnsweringServer(std::chrono::seconds(4));
}

// The same at the default stall wait, as the servers a user meets write;
// run by hand (--gtest_also_run_disabled_tests).
TEST(McpClientTest, DISABLED_SlowLongLinesOfOtherServersDoNotHoldUpAReplyInRealTime) {
  slowLongLinesBesideAnAnsweringServer(McpProcessLimits{}.longLineStall);
}

// A reply written at a steady pace keeps its share while another line
// waits for one: two servers each replying 30 MB at 2.5 MB/s, one in
// pieces of 64 KiB and one in pieces of 1 MB every 0.4 s (as a server
// reading from a network drive writes), beside a third whose reply of
// 2 MiB begins 3 s after theirs, once both hold their shares. Every call
// is answered, the third's only once a share has come back: two long
// lines at a time still.
TEST(McpClientTest, ASteadyLongLineKeepsItsShareWhileAnotherWaits) {
  FakeServerRig waiting(QStringLiteral("two-mib"));
  answerOnceUnhurried(waiting);
  std::vector<std::unique_ptr<FakeServerRig>> steady;
  for (const char* scenario : {"steady:2500000:30000000", "steady:2500000:30000000:400"}) {
    steady.push_back(std::make_unique<FakeServerRig>(QString::fromLatin1(scenario)));
    blockingWait(steady.back()->client->initialize());
  }
  QElapsedTimer sinceReplies;
  sinceReplies.start();
  std::vector<std::shared_ptr<QString>> outcomes;
  ASSERT_TRUE(callUntilEachHolds(steady, outcomes));
  ASSERT_TRUE(testing::waitUntil([&] { return sinceReplies.elapsed() >= 3000; }));
  EXPECT_EQ(failureText(waiting.client->callTool(QStringLiteral("read"), Json::object())),
            QStringLiteral("<no failure>"));
  // Not before one of the steady lines has ended, which their pace puts
  // past 11.6 s.
  EXPECT_GE(sinceReplies.elapsed(), 11'000);
  ASSERT_TRUE(testing::waitUntil(
      [&] { return std::none_of(outcomes.begin(), outcomes.end(), [](const auto& outcome) { return outcome->isEmpty(); }); }));
  for (const auto& outcome : outcomes) EXPECT_EQ(*outcome, QStringLiteral("<no failure>"));
}

// A share given back goes to the transport that has waited longest, not to
// the one that gave it back: with one server stalled in the middle of a
// line and another streaming lines of 60 MiB without pause (each kept a
// little after it is read, as a client keeps a line it parses), a third
// server's replies of 2 MiB are read in turn, whichever started first.
TEST(McpClientTest, ASharedLongLineBudgetServesTheLongestWaitingFirst) {
  for (const bool streamerFirst : {false, true}) {
    SCOPED_TRACE(streamerFirst ? "streamer first" : "waiting server first");
    std::shared_ptr<ProcessMcpTransport> streamer;
    std::unique_ptr<FakeServerRig> waiting;
    const auto startWaiting = [&waiting] {
      waiting = std::make_unique<FakeServerRig>(QStringLiteral("two-mib"), std::chrono::seconds(30),
                                                std::chrono::milliseconds(200));
    };
    if (!streamerFirst) startWaiting();
    streamer = blockingWait(ProcessMcpTransport::start(kFakeServer, {QStringLiteral("stream")}, TimerSource::system(),
                                                       {std::chrono::milliseconds(200)}));
    if (streamerFirst) startWaiting();
    answerOnceUnhurried(*waiting);

    FakeServerRig stalled(QStringLiteral("stall"), std::chrono::seconds(30), std::chrono::milliseconds(200));
    blockingWait(stalled.client->initialize());
    auto stalledOutcome = std::make_shared<QString>();
    async::launch(callInto(stalled.client.get(), stalledOutcome));
    ASSERT_TRUE(testing::waitUntil([&] { return stalled.received().contains(QStringLiteral("holding")); }));

    int streamed = 0;
    std::shared_ptr<void> kept;
    QObject keeper;
    streamer->listen({[&](QByteArray) {
                        ++streamed;
                        kept = streamer->takeLineShare();
                        QTimer::singleShot(20, &keeper, [&kept] { kept.reset(); });
                      },
                      [](QByteArray, QString) {}, [] {}, {}, {}});
    ASSERT_TRUE(testing::waitUntil([&] { return streamed > 0; }));
    waiting->timers.cutTo(std::chrono::seconds(5));
    for (int call = 0; call < 3; ++call) {
      EXPECT_EQ(failureText(waiting->client->callTool(QStringLiteral("read"), Json::object())),
                QStringLiteral("<no failure>"))
          << call;
    }
    EXPECT_GT(streamed, 0);
    blockingWait(streamer->close());
    kept.reset();
  }
}

// A listener that pauses inside a line gets no more, not even the rest of
// the same read, and no end, until it resumes; then the rest comes in order.
TEST(McpClientTest, APausedTransportDeliversNothingUntilItResumes) {
  const std::shared_ptr<ProcessMcpTransport> transport =
      blockingWait(ProcessMcpTransport::start(kFakeServer, {QStringLiteral("lines")}, TimerSource::system()));
  ASSERT_TRUE(testing::waitUntil([&] { return transport->processId() == 0; }));
  QStringList events;
  transport->listen({[&](QByteArray line) {
                       events << QString::fromUtf8(line);
                       transport->setPaused(true);
                     },
                     [](QByteArray, QString) {}, [&] { events << QStringLiteral("end"); }, {}, {}});
  for (int turn = 0; turn < 20; ++turn) testing::drainEvents();
  EXPECT_EQ(events, QStringList{"one"});
  for (const char* expected : {"two", "three", "end"}) {
    transport->setPaused(false);
    ASSERT_TRUE(testing::waitUntil([&] { return events.size() > 0 && events.back() == QLatin1String(expected); }))
        << events.join(QLatin1Char(',')).toStdString();
  }
  EXPECT_EQ(events, (QStringList{"one", "two", "three", "end"}));
  blockingWait(transport->close());
}

TEST(McpClientTest, AClientDroppedWhileACallWaitsFailsTheCall) {
  FakeServerRig rig(QStringLiteral("withhold"));
  blockingWait(rig.client->initialize());
  auto error = std::make_shared<QString>();
  async::launch(callInto(rig.client.get(), error));
  testing::drainEvents();
  rig.client.reset();
  ASSERT_TRUE(testing::waitUntil([&] { return !error->isEmpty(); }));
  EXPECT_EQ(*error, QStringLiteral("Bad state: MCP connection closed before the reply arrived."));
}

TEST(McpClientTest, TheLimitsDefaultToTheirDocumentedValues) {
  EXPECT_EQ(McpStdioClient::kRequestTimeout, std::chrono::seconds(30));
  EXPECT_EQ(agent::kMcpAutoConnectLimit, std::chrono::seconds(20));
  EXPECT_EQ(McpProcessLimits{}.exitWait, std::chrono::seconds(5));
  EXPECT_EQ(McpProcessLimits{}.maxLineBytes, 64 << 20);
  EXPECT_EQ(McpProcessLimits{}.longLineStall, std::chrono::seconds(10));
  EXPECT_EQ(McpProcessLimits{}.longLineBytesPerSecond, 4 << 20);
  EXPECT_EQ(McpProcessLimits{}.longLineSteadyBytesPerSecond, 1 << 20);
  EXPECT_EQ(McpProcessLimits{}.longLineSteadyCredit, std::chrono::seconds(2));
  EXPECT_EQ(McpProcessLimits{}.longLineContendedGrace, std::chrono::milliseconds(250));
}

TEST(McpClientTest, TheTransportSplitsLinesAndEndsAServerThatIgnoresItsInput) {
  {
    const std::shared_ptr<ProcessMcpTransport> transport =
        blockingWait(ProcessMcpTransport::start(kFakeServer, {QStringLiteral("lines")}, TimerSource::system()));
    QStringList lines;
    bool ended = false;
    transport->listen({[&](QByteArray line) { lines << QString::fromUtf8(line); }, [](QByteArray, QString) {}, [&] { ended = true; }, {}, {}});
    ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
    EXPECT_EQ(lines, (QStringList{"one", "two", "three"}));
    blockingWait(transport->close());
  }
  {
    const std::shared_ptr<ProcessMcpTransport> transport = blockingWait(ProcessMcpTransport::start(
        kFakeServer, {QStringLiteral("ignore-eof")}, TimerSource::system(), {std::chrono::milliseconds(200)}));
    const qint64 pid = transport->processId();
    ASSERT_GT(pid, 0);
    blockingWait(transport->close());
    EXPECT_EQ(transport->processId(), 0);
    EXPECT_TRUE(testing::waitUntil([pid] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }));
  }

  // Split pieces: CRLF across two reads, a lone CR, invalid UTF-8.
  QStringList lines;
  int errors = 0;
  McpLineSplitter splitter([&](QByteArray line) { lines << QString::fromUtf8(line); }, [&](QByteArray, QString) { ++errors; });
  for (const QByteArray& piece : {QByteArray("a\r"), QByteArray("\nb\rc"), QByteArray("d\n\xff\n"), QByteArray("tail")}) {
    splitter.feed(piece);
  }
  splitter.finish();
  EXPECT_EQ(lines, (QStringList{"a", "b", "cd", "tail"}));
  EXPECT_EQ(errors, 1);

  // The cap: a line of exactly the cap passes, split or not; one byte more
  // is reported once, and nothing after it is taken.
  lines.clear();
  QStringList overflows;
  McpLineSplitter capped([&](QByteArray line) { lines << QString::fromUtf8(line); }, [](QByteArray, QString) {},
                         [&](QString message) { overflows << message; }, 4);
  for (const QByteArray& piece : {QByteArray("abcd\r\nab"), QByteArray("cd\nabc"), QByteArray("de"), QByteArray("\nx\n")}) {
    capped.feed(piece);
  }
  capped.finish();
  EXPECT_EQ(lines, (QStringList{"abcd", "abcd"}));
  EXPECT_EQ(overflows, QStringList{"The server wrote a line longer than 4 bytes; its connection was closed."});
}

// A line of megabytes comes in many reads and is kept in pieces until its
// end: it arrives whole and in order, up to the cap exactly, with the line
// after it in the same read; one byte past the cap is refused.
TEST(McpClientTest, TheSplitterJoinsALongLineFromManyReads) {
  constexpr qsizetype kCap = qsizetype(5) << 19;  // 2.5 MiB: longer than the blocks a pending line is kept in
  QByteArray longLine(kCap, Qt::Uninitialized);
  for (qsizetype i = 0; i < kCap; ++i) longLine[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
  struct Case {
    QByteArray text;
    QList<QByteArray> lines;
    int overflows;
  };
  const Case cases[] = {
      {longLine + "\r\nnext\n", {longLine, "next"}, 0},
      {"first\n" + longLine, {"first", longLine}, 0},
      {longLine + "z\nnext\n", {}, 1},
  };
  for (const Case& c : cases) {
    QList<QByteArray> lines;
    int overflows = 0;
    McpLineSplitter splitter([&](QByteArray line) { lines << line; }, [](QByteArray, QString) {},
                             [&](QString) { ++overflows; }, kCap);
    for (qsizetype at = 0; at < c.text.size(); at += 99991) splitter.feed(c.text.mid(at, 99991));
    splitter.finish();
    EXPECT_EQ(overflows, c.overflows);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].size(), c.lines[i].size()) << i;
      EXPECT_TRUE(lines[i] == c.lines[i]) << i;
    }
  }
}

// A long line dropped in the middle is taken up to its end, however that
// end comes (LF, CR, CRLF, split across reads), without being kept; the
// next line comes whole. A short line is never dropped.
TEST(McpClientTest, TheSplitterDropsALongLineUpToItsEnd) {
  const QByteArray start(McpLineSplitter::kLineInPlaceBytes + 10, 'a');
  const struct {
    QByteArray begun;
    QList<QByteArray> rest;
    QList<QByteArray> lines;
  } cases[] = {
      {start, {"bbb\nnext\n"}, {"next"}},
      {start, {"bbb", "bbb\r", "\nnext\n"}, {"next"}},
      {start, {"\r", "next\r\n"}, {"next"}},
      {start, {"bb\rnext\n"}, {"next"}},
      {"short", {" line\nnext\n"}, {"short line", "next"}},
  };
  for (const auto& c : cases) {
    QList<QByteArray> lines;
    McpLineSplitter splitter([&](QByteArray line) { lines << line; }, [](QByteArray, QString) {});
    splitter.feed(c.begun);
    splitter.dropLongLine();
    for (const QByteArray& piece : c.rest) splitter.feed(piece);
    splitter.finish();
    EXPECT_EQ(lines, c.lines) << c.rest.join("|").toStdString();
  }
}

// A server may write and even end before anyone listens (the app awaits
// other things between the start and the handshake): nothing it wrote is
// lost, and its end comes after its lines.
TEST(McpClientTest, TheTransportKeepsWhatAServerWroteBeforeAnyoneListened) {
  const std::shared_ptr<ProcessMcpTransport> transport =
      blockingWait(ProcessMcpTransport::start(kFakeServer, {QStringLiteral("lines")}, TimerSource::system()));
  ASSERT_TRUE(testing::waitUntil([&] { return transport->processId() == 0; }));
  QStringList lines;
  QStringList events;
  transport->listen({[&](QByteArray line) { lines << QString::fromUtf8(line); events << QStringLiteral("line"); },
                     [](QByteArray, QString) {}, [&] { events << QStringLiteral("end"); }, {}, {}});
  EXPECT_EQ(lines, (QStringList{"one", "two", "three"}));
  EXPECT_EQ(events, (QStringList{"line", "line", "line", "end"}));
  blockingWait(transport->close());
}

// A server is someone else's program: the keys and tokens in the app's
// environment stay with the app, and it starts in the user's home.
TEST(McpClientTest, AServerStartsInTheHomeFolderWithOnlyThePathHomeAndLocaleOfTheApp) {
  QTemporaryDir home;
  testing::ScopedEnvironment environment;
  environment.set("HOME", home.path().toLocal8Bit())
      .set("OPENAI_API_KEY", "sk-app-key")
      .set("ZELK_SYNC_TOKEN", "app-token")
      .set("LANG", "id_ID.UTF-8")
      .set("LC_TIME", "C.UTF-8");
  const std::shared_ptr<ProcessMcpTransport> transport = blockingWait(ProcessMcpTransport::start(
      QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("read go; env; echo \"cwd=$(pwd -P)\"")},
      TimerSource::system()));
  QStringList lines;
  bool ended = false;
  transport->listen(
      {[&](QByteArray line) { lines << QString::fromUtf8(line); }, [](QByteArray, QString) {}, [&] { ended = true; }, {}, {}});
  // Like a real server, it writes only once spoken to, so no line comes
  // before the listener.
  transport->send("go");
  ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
  blockingWait(transport->close());
  QStringList names;
  for (const QString& line : lines) names << line.section(QLatin1Char('='), 0, 0);
  for (const char* name : {"PATH", "HOME", "LANG", "LC_TIME"}) EXPECT_TRUE(names.contains(name)) << name;
  for (const char* name : {"OPENAI_API_KEY", "ZELK_SYNC_TOKEN", "QT_QPA_PLATFORM", "TZ"}) {
    EXPECT_FALSE(names.contains(name)) << name;
  }
  EXPECT_TRUE(lines.contains(QStringLiteral("HOME=") + home.path()));
  EXPECT_TRUE(lines.contains(QStringLiteral("cwd=") + QFileInfo(home.path()).canonicalFilePath())) << lines.join('\n').toStdString();
}

TEST(McpClientTest, ABareCommandIsLookedUpOnPathOnly) {
  QTemporaryDir folder;
  const auto makeFile = [&folder](const QString& relative, bool executable) {
    const QString path = folder.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    ::chmod(QFile::encodeName(path).constData(), executable ? 0755 : 0644);
    return path;
  };
  makeFile(QStringLiteral("first/tool"), false);
  const QString second = makeFile(QStringLiteral("second/tool"), true);
  makeFile(QStringLiteral("third/tool"), true);
  const QString path = folder.filePath("empty") + ":" + folder.filePath("first") + "::" + folder.filePath("second") +
                       ":" + folder.filePath("third");
  EXPECT_EQ(resolveExecutableOnPath(QStringLiteral(" tool "), path), second);
  EXPECT_EQ(resolveExecutableOnPath(QStringLiteral("./tool"), path), QStringLiteral("./tool"));
  EXPECT_EQ(resolveExecutableOnPath(QStringLiteral("missing"), path), std::nullopt);

  // A planted program in the working directory is never started.
  const QString planted = makeFile(QStringLiteral("planted"), true);
  const QString previous = QDir::currentPath();
  QDir::setCurrent(folder.path());
  testing::ScopedEnvironment environment;
  environment.set("PATH", folder.filePath("second").toLocal8Bit());
  const QString refused = failureText(ProcessMcpTransport::start(QStringLiteral("planted"), {}, TimerSource::system()));
  QDir::setCurrent(previous);
  EXPECT_EQ(refused, QStringLiteral("The program \"planted\" was not found on PATH."));

  // The Windows lookup, on its pure function.
  const QSet<QString> files{"C:\\bin\\npx.cmd", "C:\\bin\\npx.exe", "D:\\tools\\run.exe", "D:\\tools\\run.exe.bat",
                            "local.exe"};
  const auto exists = [&files](const QString& candidate) { return files.contains(candidate); };
  const struct {
    QString command;
    std::optional<QString> path;
    std::optional<QString> pathExt;
    QString resolved;
  } cases[] = {
      {"npx", " C:\\empty ;;C:\\bin", std::nullopt, "C:\\bin\\npx.exe"},
      {"npx", "C:\\bin", ".CMD;.EXE", "C:\\bin\\npx.cmd"},
      {"run.exe", "D:\\tools", ".BAT;.EXE", "D:\\tools\\run.exe"},
      {"run", "D:\\tools", " .Exe ; ", "D:\\tools\\run.exe"},
      {"local.exe", "C:\\bin", std::nullopt, "local.exe"},
      {"C:/x/npx", "C:\\bin", std::nullopt, "C:/x/npx"},
      {" ghost ", std::nullopt, std::nullopt, "ghost"},
      {"   ", "C:\\bin", std::nullopt, "   "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveWindowsExecutable(c.command, c.path, c.pathExt, exists), c.resolved) << c.command.toStdString();
  }
}

}  // namespace
}  // namespace zelk
