#pragma once
// The Model Context Protocol over one transport, as JSON-RPC 2.0 lines: the
// initialize handshake, listing tools and calling one. Requests a server
// sends are answered "Method not supported.".
#include "core/errors.h"
#include "core/json/json.h"

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {
class McpTransport;
class TimerSource;
template <typename T>
class Completer;
}  // namespace zelk

namespace zelk::agent {

struct McpServerInfo {
  QString name;
  QString version;
};

struct McpToolDescriptor {
  QString name;
  QString description;
  QStringList required;
  // Only the server's own claim (readOnlyHint).
  bool readOnly = false;
};

struct McpToolCallResult {
  // The text items joined by line feeds; everything else is dropped.
  QString text;
  bool isError = false;
};

// Text "MCP error <code>: <message>".
class McpProtocolException : public ZelkException {
 public:
  McpProtocolException(qint64 code, QString message);
  QString typeName() const override { return QStringLiteral("McpProtocolException"); }
  qint64 code() const { return m_code; }
  const QString& serverMessage() const { return m_serverMessage; }

 private:
  qint64 m_code;
  QString m_serverMessage;
};

// What servers write is bounded for all of them together, however many
// there are and whatever they write. Each transport holds a line of up to
// 1 MiB being read and one read of 64 KiB, each client one such line
// waiting (it pauses its transport while one waits), and answers to a
// server's requests wait to be written up to 1 MiB. A longer line holds a
// share of the long-line budget (McpLongLineBudget: 128 MiB, two lines at
// the cap) from its first MiB until it has been parsed, and long lines are
// parsed one at a time across all clients, so their values take at most
// one parse budget (peerJsonValueBudget: 656 MiB for a line at the cap).
// Reading all servers thus holds at most about 810 MiB (128 + 656 + 26 for
// a short line parsed in place) plus 3.1 MiB per server; what a reply's
// caller keeps of it is the caller's. A long line is parsed, taken apart
// and freed on a worker, so that none holds the UI thread, and what a
// refused one took is given back to the system.
class McpStdioClient {
 public:
  static inline const QString kClientName = QStringLiteral("Zelk Talvenor Studio");
  static inline const QString kClientVersion = QStringLiteral("1.0.0");
  static constexpr std::chrono::milliseconds kRequestTimeout = std::chrono::seconds(30);

  // Listens to the transport at once; every request may wait at most
  // `requestTimeout` on `timers`.
  McpStdioClient(std::shared_ptr<McpTransport> transport, TimerSource& timers,
                 std::chrono::milliseconds requestTimeout = kRequestTimeout);
  ~McpStdioClient();
  McpStdioClient(const McpStdioClient&) = delete;
  McpStdioClient& operator=(const McpStdioClient&) = delete;

  QCoro::Task<McpServerInfo> initialize();
  QCoro::Task<std::vector<McpToolDescriptor>> listTools();
  QCoro::Task<McpToolCallResult> callTool(QString name, Json arguments);
  // Fails what is pending, then closes the transport (the process ends).
  QCoro::Task<void> close();

  const McpServerInfo& serverInfo() const { return m_serverInfo; }

  // One request as the three operations send theirs: its "result" object,
  // or McpProtocolException, TimeoutException or StateError.
  QCoro::Task<Json> request(QString method, Json params);

 private:
  // What the transport hands on, taken in its order.
  struct Arrival {
    enum class Kind { line, end, failure };
    Kind kind;
    QByteArray line;
    QString failure;
    // A long line's share of the budget all servers' long lines share.
    std::shared_ptr<void> share;
    // A line that is not valid UTF-8: read only to fail the call it
    // answers.
    bool unreadable = false;
  };
  void queue(Arrival arrival);
  QCoro::Task<void> readArrivals();
  void take(Arrival arrival);
  // A line read into what the client acts on, or why it was refused.
  struct ReadLine;
  // Touches only the line it is handed, and frees what it does not hand
  // back.
  static ReadLine readLine(QByteArray& line, bool unreadable);
  static QCoro::Task<std::shared_ptr<ReadLine>> readOnWorker(QByteArray line, bool unreadable);
  // Messages are written out on a worker and sent in the order of the
  // calls, each once those before it are; `id` is the request's, 0 for a
  // notification.
  void sendInOrder(Json message, qint64 id);
  static QCoro::Task<void> writeInOrder(McpStdioClient* client, std::shared_ptr<bool> alive, Json message, qint64 id,
                                        std::shared_ptr<std::optional<QByteArray>> line);
  void handleMessage(ReadLine read);
  void handleEnd();
  void failPending(const QString& message);

  std::shared_ptr<McpTransport> m_transport;
  TimerSource* m_timers;
  std::chrono::milliseconds m_requestTimeout;
  qint64 m_nextId = 1;
  // A reply is handed over in a shared block: the future gives each awaiter
  // a copy of its value, and a result may be many megabytes.
  using Reply = std::shared_ptr<Json>;
  std::map<qint64, std::shared_ptr<Completer<Reply>>> m_pending;
  // At most one: the transport is paused while it is not empty.
  std::deque<Arrival> m_arrivals;
  // What is being written out, in the order it is to be sent.
  std::deque<std::shared_ptr<std::optional<QByteArray>>> m_outgoing;
  // Whether readArrivals() runs: a long line is being read on a worker.
  bool m_reading = false;
  bool m_ended = false;
  bool m_closed = false;
  McpServerInfo m_serverInfo;
  // Cleared by the destructor: a request that resumes afterwards leaves the
  // client alone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelk::agent
