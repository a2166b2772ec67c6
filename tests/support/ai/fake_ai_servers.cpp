/*
 * Backs the fake OpenAI, Gemini, Ollama and ComfyUI servers that tests point the providers at. The
 * first three load fixed replies keyed by method and path, while ComfyUI installs a handler that
 * computes replies from a small prompt queue. Each configure() writes the server's endpoint, and
 * any credentials it is given, into the store. In ComfyUI, plans queued beforehand are consumed by
 * submissions, and history polls, not a clock, move prompts to finished. That state is shared
 * between the test and the server's handler, so it sits behind one mutex.
 */
#include "support/ai/fake_ai_servers.h"

#include "support/async/blocking_wait.h"
#include "support/in_memory_credential_store.h"

#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace zelk::testing {

namespace {

// Blocks until the write completes, so the setting is in place once configure() returns.
void store(InMemoryCredentialStore& credentials, const QString& key, const QString& value) {
  blockingWait(credentials.write(key, value));
}

}  // namespace

FakeHttpReply jsonReply(QByteArray body, int status) {
  return FakeHttpReply{status, std::move(body), QByteArrayLiteral("application/json")};
}

FakeOpenAiServer::FakeOpenAiServer() {
  m_http.setReply(kResponses, jsonReply(R"({"output_text":"A lighthouse stands at dusk."})"));
  // The picture's address is only known from the running server, so it is filled in here. Its path
  // has to match kImageFile, or following the link would miss the PNG set below.
  m_http.setReply(kImages, jsonReply(QStringLiteral(R"({"data":[{"url":"%1"}]})")
                                         .arg(m_http.url(QStringLiteral("/files/picture.png")))
                                         .toUtf8()));
  m_http.setReply(kModels, jsonReply(R"({"data":[{"id":"gpt-5"},{"id":"gpt-image-1"}]})"));
  m_http.setReply(kImageFile, FakeHttpReply{200, QByteArrayLiteral("\x89PNG picture"), QByteArrayLiteral("image/png")});
}

// Passing nullopt writes no key and leaves one already stored untouched; it does not erase it.
void FakeOpenAiServer::configure(InMemoryCredentialStore& credentials, std::optional<QString> apiKey) const {
  store(credentials, QStringLiteral("ai.openai.endpoint"), endpoint());
  if (apiKey) store(credentials, QStringLiteral("ai.openai.api_key"), *apiKey);
}

FakeGeminiServer::FakeGeminiServer() {
  // Only the default model's route gets a reply here; a test using another model has to set one
  // through http() with generateRoute(model).
  m_http.setReply(generateRoute(),
                  jsonReply(R"({"candidates":[{"content":{"parts":[{"text":"A tide of stars."}],"role":"model"}}]})"));
  m_http.setReply(kModels, jsonReply(R"({"models":[{"name":"models/gemini-flash-lite-latest"}]})"));
}

void FakeGeminiServer::configure(InMemoryCredentialStore& credentials, std::optional<QString> apiKey,
                                 std::optional<QString> auth) const {
  store(credentials, QStringLiteral("ai.gemini.endpoint"), endpoint());
  if (apiKey) store(credentials, QStringLiteral("ai.gemini.api_key"), *apiKey);
  if (auth) store(credentials, QStringLiteral("ai.gemini.auth"), *auth);
}

FakeOllamaServer::FakeOllamaServer() {
  m_http.setReply(kGenerate, jsonReply(R"({"model":"llama3.2","response":"Fog rolls in.","done":true})"));
}

void FakeOllamaServer::configure(InMemoryCredentialStore& credentials) const {
  store(credentials, QStringLiteral("ai.ollama.endpoint"), endpoint());
}

FakeComfyUiServer::FakeComfyUiServer() {
  m_files.insert(QStringLiteral("ZelkTalvenor_00001_.png"), QByteArrayLiteral("\x89PNG comfy"));
  // The handler captures this, so the object must stay at the same address while the server runs.
  m_http.setHandler([this](const FakeHttpRequest& request) { return answer(request); });
}

void FakeComfyUiServer::configure(InMemoryCredentialStore& credentials) const {
  store(credentials, QStringLiteral("ai.comfyui.endpoint"), endpoint());
}

void FakeComfyUiServer::plan(Plan plan) {
  const QMutexLocker lock(&m_mutex);
  m_plans.append(std::move(plan));
}

void FakeComfyUiServer::serveFile(const QString& fileName, QByteArray bytes) {
  const QMutexLocker lock(&m_mutex);
  m_files.insert(fileName, std::move(bytes));
}

QString FakeComfyUiServer::runningPrompt() const {
  const QMutexLocker lock(&m_mutex);
  return m_running;
}

QStringList FakeComfyUiServer::pendingPrompts() const {
  const QMutexLocker lock(&m_mutex);
  return m_pending;
}

QStringList FakeComfyUiServer::interrupts() const {
  const QMutexLocker lock(&m_mutex);
  return m_interrupts;
}

QStringList FakeComfyUiServer::deletions() const {
  const QMutexLocker lock(&m_mutex);
  return m_deletions;
}

// The caller must already hold m_mutex: it is not recursive, so locking again here would deadlock
// answer(). With A running and B, C waiting, A becomes finished, B runs and C still waits.
void FakeComfyUiServer::finishRunning() {
  if (!m_running.isEmpty()) m_finished.append(m_running);
  m_running = m_pending.isEmpty() ? QString() : m_pending.takeFirst();
}

// Holds the lock for the whole request, so each one sees and changes the queue as a single step.
std::optional<FakeHttpReply> FakeComfyUiServer::answer(const FakeHttpRequest& request) {
  using Json = nlohmann::ordered_json;
  const QMutexLocker lock(&m_mutex);
  if (request.method == QLatin1String("POST") && request.path == QLatin1String("/prompt")) {
    ++m_submissions;
    Plan plan = m_plans.isEmpty() ? Plan{} : m_plans.takeFirst();
    // Submissions with their own promptId count too: after a first one named "x", an unnamed
    // second becomes "prompt-2".
    const QString id = plan.promptId.isEmpty() ? QStringLiteral("prompt-%1").arg(m_submissions) : plan.promptId;
    m_prompts.insert(id, plan);
    if (m_running.isEmpty()) {
      m_running = id;
    } else {
      m_pending.append(id);
    }
    Json reply{{"prompt_id", id.toStdString()}, {"number", m_submissions}, {"node_errors", Json::object()}};
    return jsonReply(QByteArray::fromStdString(reply.dump()));
  }
  if (request.method == QLatin1String("GET") && request.path.startsWith(QLatin1String("/history/"))) {
    // Skips the nine characters of "/history/", so "/history/prompt-1" gives "prompt-1".
    const QString id = request.path.mid(9);
    // A waiting or unknown id gets an empty object and uses up none of its empty polls.
    if (id != m_running && !m_finished.contains(id)) return jsonReply("{}");
    // A reference, so the countdown persists between requests. With emptyPolls at 2, two polls
    // while running return `{}` and the third returns the entry.
    Plan& plan = m_prompts[id];
    if (id == m_running && plan.emptyPolls > 0) {
      --plan.emptyPolls;
      return jsonReply("{}");
    }
    // Starts the next prompt before this reply is built. The plan reference stays valid because
    // finishRunning() leaves m_prompts alone, and later polls of this id find it in m_finished.
    if (id == m_running) finishRunning();
    const QByteArray status = plan.serverError ? QByteArrayLiteral(R"({"status_str":"error","completed":false})")
                                               : QByteArrayLiteral(R"({"status_str":"success","completed":true})");
    const QByteArray outputs = plan.serverError ? QByteArrayLiteral("{}") : plan.outputs;
    // The plan's outputs are spliced in as raw text, so they must be valid JSON.
    return jsonReply("{\"" + id.toUtf8() + "\":{\"outputs\":" + outputs + ",\"status\":" + status + "}}");
  }
  if (request.method == QLatin1String("GET") && request.path == QLatin1String("/view")) {
    const QUrlQuery query(request.target.mid(request.target.indexOf(QLatin1Char('?')) + 1));
    const QString name = query.queryItemValue(QStringLiteral("filename"), QUrl::FullyDecoded);
    // An unregistered name gives the same result as a path with no route.
    if (!m_files.contains(name)) return std::nullopt;
    return FakeHttpReply{200, m_files.value(name), QByteArrayLiteral("image/png")};
  }
  if (request.method == QLatin1String("GET") && request.path == QLatin1String("/queue")) {
    Json running = Json::array();
    Json pending = Json::array();
    // Numbering runs on across both lists: one running and two waiting prompts get 0, then 1 and
    // 2.
    int number = 0;
    if (!m_running.isEmpty()) running.push_back(Json::array({number++, m_running.toStdString(), Json::object()}));
    for (const QString& id : m_pending) pending.push_back(Json::array({number++, id.toStdString(), Json::object()}));
    return jsonReply(QByteArray::fromStdString(Json{{"queue_running", running}, {"queue_pending", pending}}.dump()));
  }
  if (request.method == QLatin1String("POST") && request.path == QLatin1String("/interrupt")) {
    m_interrupts.append(QString::fromUtf8(request.body));
    // Parsing without exceptions turns a malformed or empty body into a non-object, which then
    // counts as a bare interrupt.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const bool named = body.is_object() && body.contains("prompt_id");
    // A bare interrupt stops whatever runs, as the real server's does.
    if (!m_running.isEmpty() && (!named || body["prompt_id"] == m_running.toStdString())) {
      m_prompts[m_running].outputs = QByteArrayLiteral("{}");
      m_running = m_pending.isEmpty() ? QString() : m_pending.takeFirst();
    }
    return jsonReply("{}");
  }
  if (request.method == QLatin1String("POST") && request.path == QLatin1String("/queue")) {
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    if (body.is_object() && body.contains("delete") && body["delete"].is_array()) {
      for (const Json& id : body["delete"]) {
        // Converting a non-string to std::string would throw, so such entries are skipped.
        if (!id.is_string()) continue;
        const QString removed = QString::fromStdString(id.get<std::string>());
        // Recorded whether or not the id was waiting; a running prompt is not stopped by this
        // route.
        m_deletions.append(removed);
        m_pending.removeAll(removed);
      }
    }
    return jsonReply("{}");
  }
  return std::nullopt;
}

}  // namespace zelk::testing
