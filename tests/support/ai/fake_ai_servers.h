#pragma once
// Loopback stand-ins for the four AI providers' wire formats, each on the
// shared fake HTTP server. A test points the providers at one by writing its
// endpoint into the in-memory credential store; every request is recorded.
#include "support/fake_http_server.h"

#include <QMutex>
#include <QStringList>

#include <optional>

namespace zelk::testing {

class InMemoryCredentialStore;

FakeHttpReply jsonReply(QByteArray body, int status = 200);

// OpenAI under /v1; its image reply names a picture on the same server.
class FakeOpenAiServer {
 public:
  static inline const QString kResponses = QStringLiteral("POST /v1/responses");
  static inline const QString kImages = QStringLiteral("POST /v1/images/generations");
  static inline const QString kModels = QStringLiteral("GET /v1/models");
  static inline const QString kImageFile = QStringLiteral("GET /files/picture.png");

  FakeOpenAiServer();
  FakeHttpServer& http() { return m_http; }
  QString endpoint() const { return m_http.url(QStringLiteral("/v1")); }
  // The endpoint, and the key when one is given.
  void configure(InMemoryCredentialStore& store, std::optional<QString> apiKey = QStringLiteral("sk-test")) const;

 private:
  FakeHttpServer m_http;
};

// Gemini under /v1beta.
class FakeGeminiServer {
 public:
  static QString generateRoute(const QString& model = QStringLiteral("gemini-flash-lite-latest")) {
    return QStringLiteral("POST /v1beta/models/%1:generateContent").arg(model);
  }
  static inline const QString kModels = QStringLiteral("GET /v1beta/models");

  FakeGeminiServer();
  FakeHttpServer& http() { return m_http; }
  QString endpoint() const { return m_http.url(QStringLiteral("/v1beta")); }
  void configure(InMemoryCredentialStore& store, std::optional<QString> apiKey = QStringLiteral("gm-test"),
                 std::optional<QString> auth = std::nullopt) const;

 private:
  FakeHttpServer m_http;
};

class FakeOllamaServer {
 public:
  static inline const QString kGenerate = QStringLiteral("POST /api/generate");

  FakeOllamaServer();
  FakeHttpServer& http() { return m_http; }
  QString endpoint() const { return m_http.baseUri(); }
  void configure(InMemoryCredentialStore& store) const;

 private:
  FakeHttpServer m_http;
};

// ComfyUI with a server queue: the first prompt submitted runs, later ones
// wait; a prompt's history is `{}` until it runs and its empty polls are
// used up, then its outputs (or an error entry), after which the next
// waiting prompt runs.
class FakeComfyUiServer {
 public:
  struct Plan {
    int emptyPolls = 0;
    // The history entry's "outputs" object.
    QByteArray outputs = QByteArrayLiteral(
        R"({"7":{"images":[{"filename":"ZelkTalvenor_00001_.png","subfolder":"","type":"output"}]}})");
    bool serverError = false;
    // Empty: "prompt-<n>" by submission.
    QString promptId{};
  };

  FakeComfyUiServer();
  // The server thread answers through this object: it stops first.
  ~FakeComfyUiServer() { m_http.stop(); }
  FakeHttpServer& http() { return m_http; }
  QString endpoint() const { return m_http.baseUri(); }
  void configure(InMemoryCredentialStore& store) const;

  // For the next submissions, in order; then the default plan.
  void plan(Plan plan);
  // What GET /view?filename=<name> answers.
  void serveFile(const QString& fileName, QByteArray bytes);

  QString runningPrompt() const;
  QStringList pendingPrompts() const;
  // The bodies of POST /interrupt, and the ids removed through POST /queue.
  QStringList interrupts() const;
  QStringList deletions() const;

 private:
  std::optional<FakeHttpReply> answer(const FakeHttpRequest& request);
  void finishRunning();

  FakeHttpServer m_http;
  mutable QMutex m_mutex;
  QList<Plan> m_plans;
  QMap<QString, Plan> m_prompts;
  QMap<QString, QByteArray> m_files;
  QString m_running;
  QStringList m_pending;
  QStringList m_finished;
  QStringList m_interrupts;
  QStringList m_deletions;
  int m_submissions = 0;
};

}  // namespace zelk::testing
