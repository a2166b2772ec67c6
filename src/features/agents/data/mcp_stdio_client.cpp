#include "features/agents/data/mcp_stdio_client.h"

#include "core/async/async_mutex.h"
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/json/peer_json_budget.h"
#include "core/platform/heap_reuse.h"
#include "core/platform/mcp_transport.h"
#include "core/platform/timer_source.h"
#include "features/ai/data/provider_http.h"

#include <nlohmann/json.hpp>
#include <cctype>
#include <optional>

namespace zelk::agent {

namespace {

const QString kUnknownError = QStringLiteral("Unknown MCP error.");
const QString kServerClosed = QStringLiteral("MCP server closed the connection.");

// Longer lines are parsed on a worker: reading one takes the UI thread
// about a millisecond per 50 KiB.
constexpr qsizetype kLineBytesParsedInPlace = qsizetype(1) << 20;

// Freeing a reply of many megabytes takes the allocator a while: it goes
// on a worker, as its reading did.
void dropOnWorker(std::shared_ptr<Json> reply) {
  if (reply) async::postToWorker([doomed = std::move(reply)] {});
}

// Long lines are read one at a time, whichever server wrote them: the
// values of one line may take many times its length, and all servers
// together get that once.
AsyncMutex& longLineReading() {
  static auto* mutex = new AsyncMutex;
  return *mutex;
}

// Each byte that is no part of a UTF-8 character becomes a space, so that
// a line holding a few such bytes still tells whose reply it was.
void blankInvalidUtf8(QByteArray& line) {
  char* at = line.data();
  char* const end = at + line.size();
  while (at < end) {
    const auto lead = static_cast<unsigned char>(*at);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const qsizetype length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length > 0 && end - at >= length && QByteArrayView(at, length).isValidUtf8()) {
      at += length;
    } else {
      *at++ = ' ';
    }
  }
}

QByteArray compactLine(const Json& message) {
  const std::string text = toCompactJson(message);
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString textOf(const Json& object, const char* name) {
  const auto value = object.find(name);
  if (value == object.end() || value->is_null()) return {};
  if (!value->is_string()) throwJsonTypeError(QStringLiteral("\"%1\"").arg(QLatin1String(name)), QStringLiteral("a string"));
  return toQString(value->get<std::string>());
}

std::vector<McpToolDescriptor> mcpToolsOf(const Json& result) {
  std::vector<McpToolDescriptor> tools;
  const auto listed = result.find("tools");
  if (listed == result.end() || listed->is_null()) return tools;
  if (!listed->is_array()) throwJsonTypeError(QStringLiteral("\"tools\""), QStringLiteral("a list"));
  for (const Json& element : *listed) {
    if (!element.is_object()) continue;
    McpToolDescriptor tool{textOf(element, "name"), textOf(element, "description"), {}, false};
    if (const auto schema = element.find("inputSchema"); schema != element.end() && schema->is_object()) {
      if (const auto required = schema->find("required"); required != schema->end() && required->is_array()) {
        for (const Json& name : *required) {
          if (name.is_string()) tool.required << toQString(name.get<std::string>());
        }
      }
    }
    if (const auto annotations = element.find("annotations"); annotations != element.end() && annotations->is_object()) {
      const auto hint = annotations->find("readOnlyHint");
      tool.readOnly = hint != annotations->end() && hint->is_boolean() && hint->get<bool>();
    }
    if (!tool.name.isEmpty()) tools.push_back(std::move(tool));
  }
  return tools;
}

McpToolCallResult mcpCallResultOf(const Json& result) {
  McpToolCallResult called;
  bool first = true;
  if (const auto content = result.find("content"); content != result.end() && content->is_array()) {
    for (const Json& item : *content) {
      if (!item.is_object() || !item.contains("type") || item["type"] != "text") continue;
      // A lone text is kept as it is: joining would copy it.
      if (first) {
        called.text = textOf(item, "text");
      } else {
        called.text += QLatin1Char('\n') + textOf(item, "text");
      }
      first = false;
    }
  }
  const auto isError = result.find("isError");
  called.isError = isError != result.end() && isError->is_boolean() && isError->get<bool>();
  return called;
}

}  // namespace

McpProtocolException::McpProtocolException(qint64 code, QString message)
    : ZelkException(QStringLiteral("MCP error %1: %2").arg(code).arg(message)),
      m_code(code),
      m_serverMessage(std::move(message)) {}

McpStdioClient::McpStdioClient(std::shared_ptr<McpTransport> transport, TimerSource& timers,
                               std::chrono::milliseconds requestTimeout)
    : m_transport(std::move(transport)), m_timers(&timers), m_requestTimeout(requestTimeout) {
  m_transport->listen({[this](QByteArray line) {
                         queue({Arrival::Kind::line, std::move(line), {}, m_transport->takeLineShare()});
                       },
                       // It may be a reply, whose call would wait for
                       // nothing.
                       [this](QByteArray line, QString) {
                         queue({Arrival::Kind::line, std::move(line), {}, m_transport->takeLineShare(), true});
                       },
                       [this] { queue({Arrival::Kind::end, {}, {}, {}}); },
                       [this](QString message) { queue({Arrival::Kind::failure, {}, std::move(message), {}}); },
                       // The reply it may have been would leave its request
                       // waiting for nothing.
                       [this](QString message) { queue({Arrival::Kind::failure, {}, std::move(message), {}}); }});
}

McpStdioClient::~McpStdioClient() {
  *m_alive = false;
  m_transport->listen({});
  failPending(QStringLiteral("MCP connection closed before the reply arrived."));
}

void McpStdioClient::failPending(const QString& message) {
  std::map<qint64, std::shared_ptr<Completer<Reply>>> pending = std::exchange(m_pending, {});
  for (auto& [id, completer] : pending) {
    if (!completer->isCompleted()) completer->completeError(std::make_exception_ptr(StateError(message)));
  }
}

void McpStdioClient::handleEnd() {
  m_ended = true;
  failPending(kServerClosed);
}

struct McpStdioClient::ReadLine {
  enum class Kind { skip, refused, request, reply, error, unreadableReply };
  Kind kind = Kind::skip;
  // Why it was refused, or the server's error message.
  QString text;
  // The answer to a request, as its line.
  QByteArray answer;
  // A reply's or an error's request.
  qint64 id = 0;
  qint64 code = 0;
  Reply result;
};

McpStdioClient::ReadLine McpStdioClient::readLine(QByteArray& line, bool unreadable) {
  if (unreadable) blankInvalidUtf8(line);
  const char* begin = line.constBegin();
  const char* end = line.constEnd();
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  if (begin == end) return {};
  Json message;
  try {
    const auto length = static_cast<std::size_t>(end - begin);
    message = parseJson(std::string_view(begin, length), peerJsonValueBudget(length));
  } catch (const JsonLimitException& refused) {
    return {ReadLine::Kind::refused, refused.message(), {}, 0, 0, {}};
  } catch (const FormatException&) {
    return {};
  }
  if (!message.is_object()) return {};
  const auto id = message.find("id");
  const auto method = message.find("method");
  ReadLine read;
  // A message with a method is the server's request or notification, never
  // a reply, whatever its id.
  if (method != message.end() && method->is_string()) {
    if (id == message.end()) return {};
    read.kind = ReadLine::Kind::request;
    Json answer = Json::object();
    answer["jsonrpc"] = "2.0";
    answer["id"] = std::move(*id);
    answer["error"] = Json{{"code", -32601}, {"message", "Method not supported."}};
    read.answer = compactLine(answer);
    return read;
  }
  if (id == message.end() || !id->is_number_integer()) return {};
  read.id = id->get<qint64>();
  if (unreadable) {
    read.kind = ReadLine::Kind::unreadableReply;
    return read;
  }
  const auto error = message.find("error");
  if (error != message.end() && error->is_object()) {
    read.kind = ReadLine::Kind::error;
    read.text = kUnknownError;
    const auto codeMember = error->find("code");
    const auto textMember = error->find("message");
    const bool codeUsable = codeMember == error->end() || codeMember->is_null() || codeMember->is_number_integer();
    const bool textUsable = textMember == error->end() || textMember->is_null() || textMember->is_string();
    if (codeUsable && textUsable) {
      if (codeMember != error->end() && codeMember->is_number_integer()) read.code = codeMember->get<qint64>();
      if (textMember != error->end() && textMember->is_string()) read.text = toQString(textMember->get<std::string>());
    }
    return read;
  }
  // Moved, not copied: a result may be many megabytes.
  read.kind = ReadLine::Kind::reply;
  const auto result = message.find("result");
  read.result =
      std::make_shared<Json>(result != message.end() && result->is_object() ? std::move(*result) : Json::object());
  return read;
}

void McpStdioClient::queue(Arrival arrival) {
  // In the order the server wrote them: an end must not overtake the reply
  // before it while that is still being read.
  if (m_arrivals.empty() && !m_reading &&
      (arrival.kind != Arrival::Kind::line || arrival.line.size() <= kLineBytesParsedInPlace)) {
    take(std::move(arrival));
    return;
  }
  m_arrivals.push_back(std::move(arrival));
  // The server's output waits in its pipe until this one is taken.
  m_transport->setPaused(true);
  if (!m_reading) {
    m_reading = true;
    async::launch(readArrivals());
  }
}

QCoro::Task<void> McpStdioClient::readArrivals() {
  const std::shared_ptr<bool> alive = m_alive;
  while (*alive && !m_arrivals.empty()) {
    Arrival next = std::move(m_arrivals.front());
    m_arrivals.pop_front();
    // One more may wait while this one is read.
    if (!m_closed) m_transport->setPaused(false);
    if (next.kind == Arrival::Kind::line && next.line.size() > kLineBytesParsedInPlace) {
      auto readInTurn = [line = std::move(next.line), unreadable = next.unreadable]() mutable {
        return readOnWorker(std::move(line), unreadable);
      };
      const std::shared_ptr<ReadLine> read = co_await longLineReading().run(std::move(readInTurn));
      // The line is gone: its share of the long-line budget goes too.
      next.share.reset();
      if (!*alive) co_return;
      handleMessage(std::move(*read));
    } else {
      take(std::move(next));
    }
  }
  if (*alive) m_reading = false;
}

QCoro::Task<std::shared_ptr<McpStdioClient::ReadLine>> McpStdioClient::readOnWorker(QByteArray line, bool unreadable) {
  // Handed back in a shared block: the worker's result reaches this thread
  // as a copy.
  auto parse = [line = std::move(line), unreadable]() mutable {
    auto read = std::make_shared<ReadLine>(readLine(line, unreadable));
    // What a refused line's values took, many times the line, is free
    // again, but the allocator keeps it for this thread unless asked.
    if (read->kind == ReadLine::Kind::refused) {
      line = QByteArray();
      giveFreedHeapBack();
    }
    return read;
  };
  co_return co_await async::runOnWorker(std::move(parse));
}

void McpStdioClient::take(Arrival arrival) {
  switch (arrival.kind) {
    case Arrival::Kind::line:
      handleMessage(readLine(arrival.line, arrival.unreadable));
      return;
    case Arrival::Kind::end:
      handleEnd();
      return;
    case Arrival::Kind::failure:
      failPending(arrival.failure);
      return;
  }
}

void McpStdioClient::handleMessage(ReadLine read) {
  switch (read.kind) {
    case ReadLine::Kind::skip: return;
    case ReadLine::Kind::refused:
      // Not noise to skip: the reply it may have been would leave its
      // request waiting for nothing.
      failPending(QStringLiteral("The MCP server sent a message that was refused: %1").arg(read.text));
      return;
    case ReadLine::Kind::request:
      m_transport->answer(std::move(read.answer));
      return;
    case ReadLine::Kind::reply:
    case ReadLine::Kind::error:
    case ReadLine::Kind::unreadableReply: break;
  }
  const auto found = m_pending.find(read.id);
  if (found == m_pending.end()) {
    dropOnWorker(std::move(read.result));
    return;
  }
  const std::shared_ptr<Completer<Reply>> completer = found->second;
  m_pending.erase(found);
  if (completer->isCompleted()) {
    dropOnWorker(std::move(read.result));
  } else if (read.kind == ReadLine::Kind::unreadableReply) {
    completer->completeError(
        std::make_exception_ptr(StateError(QStringLiteral("The MCP server sent a reply that is not valid UTF-8."))));
  } else if (read.kind == ReadLine::Kind::error) {
    completer->completeError(std::make_exception_ptr(McpProtocolException(read.code, read.text)));
  } else {
    completer->complete(std::move(read.result));
  }
}

void McpStdioClient::sendInOrder(Json message, qint64 id) {
  auto line = std::make_shared<std::optional<QByteArray>>();
  m_outgoing.push_back(line);
  async::launch(writeInOrder(this, m_alive, std::move(message), id, std::move(line)));
}

QCoro::Task<void> McpStdioClient::writeInOrder(McpStdioClient* client, std::shared_ptr<bool> alive, Json message,
                                               qint64 id, std::shared_ptr<std::optional<QByteArray>> line) {
  // Written out and freed on a worker: an argument of megabytes takes the
  // serialiser a second.
  auto write = [message = std::move(message)] { return compactLine(message); };
  QByteArray written;
  std::exception_ptr failure;
  try {
    written = co_await async::runOnWorker(std::move(write));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  // A message that could not be written out ends its request, and holds
  // back none after it.
  if (failure) {
    if (const auto pending = client->m_pending.find(id); pending != client->m_pending.end()) {
      if (!pending->second->isCompleted()) pending->second->completeError(failure);
    }
  }
  *line = std::move(written);
  std::deque<std::shared_ptr<std::optional<QByteArray>>>& outgoing = client->m_outgoing;
  while (!outgoing.empty() && outgoing.front()->has_value()) {
    QByteArray next = std::move(outgoing.front()->value());
    outgoing.pop_front();
    if (!client->m_closed && !next.isEmpty()) client->m_transport->send(std::move(next));
  }
}

QCoro::Task<Json> McpStdioClient::request(QString method, Json params) {
  if (m_closed) throw StateError(QStringLiteral("MCP connection closed before the reply arrived."));
  if (m_ended) throw StateError(kServerClosed);
  const qint64 id = m_nextId++;
  auto completer = std::make_shared<Completer<Reply>>();
  m_pending.emplace(id, completer);
  Json message = Json::object();
  message["jsonrpc"] = "2.0";
  message["id"] = id;
  message["method"] = toStd(method);
  message["params"] = std::move(params);
  sendInOrder(std::move(message), id);

  const QString timeoutText = QStringLiteral("MCP request \"%1\" timed out.").arg(method);
  auto timedOut = std::make_shared<bool>(false);
  const auto expire = [completer, timeoutText, timedOut] {
    if (completer->isCompleted()) return;
    *timedOut = true;
    completer->completeError(std::make_exception_ptr(TimeoutException(timeoutText)));
  };
  TimerSource* timers = m_timers;
  const std::shared_ptr<bool> alive = m_alive;
  const TimerSource::TimerId timer = timers->startSingleShot(m_requestTimeout, expire);
  std::exception_ptr failure;
  Reply reply;
  try {
    reply = co_await completer->future();
  } catch (...) {
    failure = std::current_exception();
  }
  timers->cancel(timer);
  if (failure) {
    // A late reply finds nothing to complete.
    if (!*alive) std::rethrow_exception(failure);
    if (const auto entry = m_pending.find(id); entry != m_pending.end() && entry->second == completer) m_pending.erase(entry);
    // A long line read now is for no one: its share of the budget all
    // servers' long lines share goes back.
    if (*timedOut && m_pending.empty() && !m_closed) m_transport->refuseLongLine();
    std::rethrow_exception(failure);
  }
  co_return std::move(*reply);
}

QCoro::Task<McpServerInfo> McpStdioClient::initialize() {
  Json params = Json::object();
  params["protocolVersion"] = "2025-06-18";
  params["capabilities"] = Json::object();
  params["clientInfo"] = Json{{"name", toStd(kClientName)}, {"version", toStd(kClientVersion)}};
  const Json result = co_await request(QStringLiteral("initialize"), std::move(params));
  McpServerInfo info;
  const auto serverInfo = result.find("serverInfo");
  if (serverInfo != result.end() && serverInfo->is_object()) {
    info.name = textOf(*serverInfo, "name");
    info.version = textOf(*serverInfo, "version");
  }
  m_serverInfo = info;
  Json initialized = Json::object();
  initialized["jsonrpc"] = "2.0";
  initialized["method"] = "notifications/initialized";
  sendInOrder(std::move(initialized), 0);
  co_return info;
}

QCoro::Task<std::vector<McpToolDescriptor>> McpStdioClient::listTools() {
  Json result = co_await request(QStringLiteral("tools/list"), Json::object());
  // Read, and then freed, on a worker: a listing may be tens of megabytes.
  auto read = [result = std::move(result)] { return mcpToolsOf(result); };
  co_return co_await async::runOnWorker(std::move(read));
}

QCoro::Task<McpToolCallResult> McpStdioClient::callTool(QString name, Json arguments) {
  Json params = Json::object();
  params["name"] = toStd(name);
  params["arguments"] = std::move(arguments);
  Json result = co_await request(QStringLiteral("tools/call"), std::move(params));
  // Read, and then freed, on a worker: a text of 60 MB takes some 300 ms
  // to become UTF-16.
  auto read = [result = std::move(result)] { return mcpCallResultOf(result); };
  co_return co_await async::runOnWorker(std::move(read));
}

QCoro::Task<void> McpStdioClient::close() {
  if (m_closed) co_return;
  m_closed = true;
  m_transport->listen({});
  failPending(QStringLiteral("MCP connection closed before the reply arrived."));
  const std::shared_ptr<McpTransport> transport = m_transport;
  co_await transport->close();
}

}  // namespace zelk::agent
