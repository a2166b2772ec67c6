#include "app/bootstrap/app_bootstrap.h"
#include "core/async/launch.h"
#include "core/diagnostics/crash_diagnostics.h"
#include "core/diagnostics/error_hooks.h"
#include "core/errors.h"
#include "startup/error_hook_restorer.h"
#include "support/fake_clock.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"
#include "support/temp_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace zelk {
namespace {

QStringList crashFiles(const QString& dir) {
  return QDir(dir).entryList({"*.json"}, QDir::Files, QDir::Name);
}

Json readCrash(const QString& dir, const QString& name) {
  return parseJson(testing::readTextFile(dir + "/" + name));
}

// An event whose handler throws `message` as an ArgumentError, delivered.
void failInAnEventHandler(const char* message) {
  class Throwing final : public QObject {
   public:
    explicit Throwing(const char* message) : m_message(message) {}
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) throw ArgumentError(QString::fromUtf8(m_message));
      return QObject::event(e);
    }

   private:
    const char* m_message;
  } target(message);
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
}

class CrashDiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override { m_detach = m_diagnostics->attach(); }
  void TearDown() override { m_detach(); }

  QTemporaryDir m_root;
  testing::FakeClock m_clock{DateTime::utcFromFields(2024, 1, 2, 3, 4, 5, 6, 7)};
  QString m_dir = m_root.filePath("diagnostics/crash");
  std::shared_ptr<CrashDiagnostics> m_diagnostics = std::make_shared<CrashDiagnostics>(m_dir, QStringList{}, m_clock);
  std::function<void()> m_detach;
};

TEST_F(CrashDiagnosticsTest, WritesOneRedactedCompactFilePerError) {
  const QString jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N";
  const QString message = "request failed\nAuthorization: Bearer abc.def\nkey sk-abcdefgh12345678 jwt " + jwt +
                          " api_key=xyz tokenizer: x";
  reportPlatformError(std::make_exception_ptr(StateError(message)), "at frame password = hunter2\nnext frame");

  const QStringList files = crashFiles(m_dir);
  ASSERT_EQ(files.size(), 1);
  const QString name = files.first();
  EXPECT_TRUE(name.startsWith("zone-error-1704164645006007-")) << name.toStdString();

  const QByteArray raw = testing::readTextFile(m_dir + "/" + name);
  const Json crash = parseJson(raw);
  EXPECT_EQ(raw.toStdString(), toCompactJson(crash));
  std::vector<std::string> keys;
  for (auto it = crash.begin(); it != crash.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "kind", "message", "signature", "stack", "zone", "occurredAt"}));

  const std::string sequence = name.section('-', 3, 3).section('.', 0, 0).toStdString();
  EXPECT_EQ(crash["id"], "1704164645006007-" + sequence);
  EXPECT_EQ(crash["kind"], "zone_error");
  EXPECT_EQ(crash["message"],
            "StateError: request failed\n[REDACTED]\nkey [REDACTED] jwt [REDACTED] [REDACTED] tokenizer: x");
  EXPECT_EQ(crash["signature"], "StateError: request failed");
  EXPECT_EQ(crash["stack"], "at frame [REDACTED]\nnext frame");
  EXPECT_EQ(crash["zone"], "root");
  EXPECT_EQ(crash["occurredAt"], "2024-01-02T03:04:05.006007Z");
}

TEST(CrashRedaction, BearerValuesLabelsAndScannerFindings) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"Authorization: Bearer abc.def rest\nnext", "[REDACTED]\nnext"},
      {"sent Bearer abc.def", "sent [REDACTED]"},
      {"before password=secret123 user=bob", "before [REDACTED] user=bob"},
      {"API-KEY : value tail", "[REDACTED]"},
      {"tokenizer: x", "tokenizer: x"},
      {"mytoken=abc", "mytoken=abc"},
      {"key AKIAABCDEFGHIJKLMNOP twice AKIAABCDEFGHIJKLMNOP", "key [REDACTED] twice [REDACTED]"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(CrashDiagnostics::redactSecrets(input), expected) << input.toStdString();
  }
}

TEST(CrashRedaction, OverlappingFindingsAreBlankedAsOneStretch) {
  const std::vector<std::pair<QString, QString>> cases = {
      // A chat-service token that holds a cloud key, and one key inside another.
      {"token xoxb-AKIAABCDEFGHIJKLMNOP-1234567890 end", "token [REDACTED] end"},
      {"sk-ant-AKIAABCDEFGHIJKLMNOPqrst!", "[REDACTED]!"},
      {"hdr Bearer eyJabcdefgh.abcdefgh.abcdefgh.sk-abcdefgh12 x", "hdr [REDACTED] x"},
      // Findings that touch form one stretch; those apart stay apart.
      {"AKIAABCDEFGHIJKLMNOPAKIAABCDEFGHIJKLMNOP", "[REDACTED]"},
      {"AKIAABCDEFGHIJKLMNOP,AKIAABCDEFGHIJKLMNOP", "[REDACTED],[REDACTED]"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(CrashDiagnostics::redactSecrets(input), expected) << input.toStdString();
  }

  QString dense;
  QString blanked;
  for (int i = 0; i < 2'000; ++i) {
    dense += QStringLiteral("AKIA%1 ").arg(i, 16, 10, QLatin1Char('0'));
    blanked += QStringLiteral("[REDACTED] ");
  }
  EXPECT_EQ(CrashDiagnostics::redactSecrets(dense), blanked);
}

TEST(CrashRedaction, SecretValuesBeyondTheKnownFormats) {
  const std::vector<std::pair<QString, QString>> cases = {
      {R"({"access_token":"ya29.a0Af x","refresh_token":"1//0g-x","user":"bob","expires_in":3599})",
       R"({"access_token":"[REDACTED]","refresh_token":"[REDACTED]","user":"bob","expires_in":3599})"},
      {R"({'password': 'p@ss word', 'apiKey': 'k-123', 'name': 'x'})",
       R"({'password': '[REDACTED]', 'apiKey': '[REDACTED]', 'name': 'x'})"},
      {R"("client_secret" = "abc\"def" rest)", R"("client_secret" = "[REDACTED]" rest)"},
      {R"(body {\"password\":\"hunter2\",\"pin\":1})", R"(body {\"password\":\"[REDACTED]\",\"pin\":1})"},
      {R"({"sessionToken": 12345, "id": 7})", R"({"sessionToken": [REDACTED], "id": 7})"},
      {"GET https://api.example.com/cb?code=4/0Ad-x&access_token=abc123&state=xyz#top",
       "GET https://api.example.com/cb?code=[REDACTED]&access_token=[REDACTED]&state=xyz#top"},
      {"url https://maps.example.com/v1?key=k123&sig=s456 done",
       "url https://maps.example.com/v1?key=[REDACTED]&sig=[REDACTED] done"},
      {"connect postgres://alice:s3cr3t@db.example.com:5432/app failed",
       "connect postgres://[REDACTED]@db.example.com:5432/app failed"},
      {"header Authorization: Basic YWxhZGRpbjpvcGVuc2VzYW1l\nnext", "header [REDACTED]\nnext"},
      {"Cookie: session=abc; theme=dark\nSet-Cookie: sid=xyz; Path=/", "[REDACTED]\n[REDACTED]"},
      {"env DB_PASSWORD=hunter2 AWS_SECRET=abc GITHUB_TOKEN=ghx STRIPE_KEY=k1 HOME=/root",
       "env [REDACTED] [REDACTED] [REDACTED] [REDACTED] HOME=/root"},
      {"login failed password: correct horse battery staple\nnext line", "login failed [REDACTED]\nnext line"},
      {"--password=two words, retry=3", "[REDACTED], retry=3"},
      {"-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA\nab+/cd==\n-----END RSA PRIVATE KEY-----\nafter",
       "[REDACTED]\n-----END RSA PRIVATE KEY-----\nafter"},
      {"key: -----BEGIN PRIVATE KEY-----\\nMIIEvQIBADAN\\n-----END PRIVATE KEY-----",
       "key: [REDACTED]\\n-----END PRIVATE KEY-----"},
      {"cut -----BEGIN EC PRIVATE KEY-----\nMHcCAQEEIB+x/y==\nMore", "cut [REDACTED]"},
      {"db user=sa pass=hunter2 host=db", "db user=sa [REDACTED] host=db"},
      {"Server=db;Uid=sa;Pwd=s3cret;Database=app", "Server=db;Uid=sa;[REDACTED];Database=app"},
      {"GET /login?user=bob&pass=hunter2&next=/home", "GET /login?user=bob&pass=[REDACTED]&next=/home"},
      {"GET /login?usr=a&pwd=hunter2", "GET /login?usr=a&pwd=[REDACTED]"},
      {R"({"user":"bob","pass":"hunter2"})", R"({"user":"bob","pass":"[REDACTED]"})"},
      {"run PGPASSWORD=hunter2\nnext", "run [REDACTED]\nnext"},
      {"mysqldump --password hunter2 --user root app", "mysqldump [REDACTED] --user root app"},
      {"tool --api-key 'two words' done", "tool [REDACTED] done"},
      {"curl -u alice:s3cret https://api.example.com/v1", "curl -u [REDACTED] https://api.example.com/v1"},
      {"<login><user>bob</user><password>hunter2</password></login>",
       "<login><user>bob</user><password>[REDACTED]</password></login>"},
      {"POST /cb?state=%7B%22pass%22%3A%22hunter2%22%2C%22user%22%3A%22bob%22%7D",
       "POST /cb?state=%7B%22pass%22%3A%22[REDACTED]%22%2C%22user%22%3A%22bob%22%7D"},
      {"form=user%3Dbob%26password%3Dhunter2 end", "form=user%3Dbob%26password%3D[REDACTED] end"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(CrashDiagnostics::redactSecrets(input), expected) << input.toStdString();
  }
  // Names that only resemble a secret stay, and so do their values.
  for (const QString& kept : {QString("max_tokens=100 tokens: 5 PWD=/home/x sort_key=a primary_key: id"),
                              QString("OLDPWD=/tmp bypass=1 passage: 3 --user bob -u alice <name>x</name>"),
                              QString("100%25 done, %7Buser%7D"),
                              QString(R"({"user":"bob","note":"basic usage"})"),
                              QString("see https://example.com/a?b=c&d=e and https://example.com/@me"),
                              QString("PasswordPolicyError: too short"), QString("password_hint: the usual one")}) {
    EXPECT_EQ(CrashDiagnostics::redactSecrets(kept), kept);
  }
}

TEST_F(CrashDiagnosticsTest, SequenceStackAndStoryTerms) {
  CrashDiagnostics story(m_dir, {"Aria", ""}, m_clock);
  story.handleToolkitError(std::make_exception_ptr(std::runtime_error("ARIA met aria and Aria\nsecond line")), {});
  story.handleToolkitError(std::make_exception_ptr(std::runtime_error("again")), {});
  const QStringList files = crashFiles(m_dir);
  ASSERT_EQ(files.size(), 2);
  const Json first = readCrash(m_dir, files[0]);
  const Json second = readCrash(m_dir, files[1]);
  EXPECT_EQ(first["kind"], "toolkit_error");
  EXPECT_TRUE(files[0].startsWith("toolkit-error-"));
  EXPECT_EQ(first["message"], "[STORY] met [STORY] and [STORY]\nsecond line");
  EXPECT_EQ(first["signature"], "[STORY] met [STORY] and [STORY]");
  EXPECT_EQ(first["stack"], "");
  const int n1 = QString::fromStdString(first["id"].get<std::string>()).section('-', 1).toInt();
  const int n2 = QString::fromStdString(second["id"].get<std::string>()).section('-', 1).toInt();
  EXPECT_EQ(n2, n1 + 1);
}

TEST_F(CrashDiagnosticsTest, ExceptionsEscapingEventHandlersReachTheHook) {
  failInAnEventHandler("bad input from a handler");
  const QStringList files = crashFiles(m_dir);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(readCrash(m_dir, files[0])["message"], "ArgumentError: bad input from a handler");
}

QCoro::Task<void> failLater() {
  co_await QCoro::Task<void>([]() -> QCoro::Task<void> { co_return; }());
  throw StateError("launched task failed with token=abc123");
}

TEST_F(CrashDiagnosticsTest, ErrorsEscapingLaunchedTasksReachTheHook) {
  async::launch(failLater());
  QCoreApplication::processEvents();
  const QStringList files = crashFiles(m_dir);
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].startsWith("zone-error-"));
  EXPECT_EQ(readCrash(m_dir, files[0])["message"], "StateError: launched task failed with [REDACTED]");
}

// An error the app goes on after holds the window no longer than the
// report's write: the file is there at once, its flush comes from a worker.
TEST_F(CrashDiagnosticsTest, AReportOnASlowDiskIsThereAtOnceAndFlushedOffTheWindowsThread) {
  const struct {
    const char* kind;
    std::function<void()> fail;
  } cases[] = {
      {"toolkit_error", [] { failInAnEventHandler("a handler failed"); }},
      {"zone_error", [] { reportPlatformError(std::make_exception_ptr(StateError("a task failed"))); }},
  };
  testing::SyncProbe::SlowDisk slowDisk(testing::kSlowFlushDelay);
  int reports = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const int flushedBefore = testing::SyncProbe::flushesOf(QStringLiteral(".json"));
    c.fail();
    const QStringList files = crashFiles(m_dir);
    ASSERT_EQ(files.size(), ++reports);
    EXPECT_EQ(readCrash(m_dir, files.last())["kind"], c.kind);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testing::SyncProbe::flushesOf(QStringLiteral(".json")) > flushedBefore; }, 20000));
  }
  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
}

TEST(CrashDiagnosticsFailure, UnwritableFolderIsSwallowed) {
  QTemporaryDir root;
  testing::writeTextFile(root.filePath("blocker"), "file");
  CrashDiagnostics diagnostics(root.filePath("blocker/crash"));
  EXPECT_NO_THROW(diagnostics.handleZoneError(std::make_exception_ptr(std::runtime_error("x")), {}));
  EXPECT_TRUE(QFileInfo(root.filePath("blocker")).isFile());
}

TEST(CrashDiagnosticsLifetime, HooksKeepTheirDiagnosticsAlive) {
  const testing::FakeClock clock(DateTime::utcFromFields(2024, 3, 4, 5, 6, 7));
  const testing::ErrorHookRestorer restore;
  testing::TemporaryWellKnownFolders folders;
  std::weak_ptr<CrashDiagnostics> watched;
  {
    auto diagnostics = std::make_shared<CrashDiagnostics>(folders.root() + "/crash");
    diagnostics->attach();
    watched = diagnostics;
  }
  EXPECT_FALSE(watched.expired());

  // The app's own path: the handle of the start is gone, the hooks are not.
  prepareBootstrap(folders, clock);
  EXPECT_TRUE(watched.expired());
  reportToolkitError(std::make_exception_ptr(StateError("after the handle")));
  const QString dir = folders.applicationSupport() + "/ZelkTalvenor/diagnostics/crash";
  const QStringList files = crashFiles(dir);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(readCrash(dir, files[0])["message"], "StateError: after the handle");

  CrashDiagnostics unshared(folders.root() + "/other");
  EXPECT_THROW(unshared.attach(), StateError);
}

}  // namespace
}  // namespace zelk
