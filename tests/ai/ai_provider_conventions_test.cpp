// What the four provider clients share: the error detail, reply decoding,
// time texts and the settings read from the credential store.
#include "ai_provider_rig.h"

#include "core/errors.h"
#include "core/json/peer_json_budget.h"
#include "features/ai/data/ai_setting_store.h"
#include "features/ai/data/provider_http.h"
#include "support/fake_preferences.h"

namespace zelk {
namespace {

using testing::blockingWait;

// Pins down the small rules the provider clients rely on: how an error body becomes one readable
// line, how reply bytes become text, how much memory a parsed reply may take, and where settings
// are read from and written to. The first tests call free functions on fixed inputs. The settings
// tests run the asynchronous reads and writes to their end with blockingWait, over an in-memory
// vault that can be told to fail. Reading settings leaves stored values as they are, so trimming
// has to happen before they are written.
TEST(AiProviderConventionsTest, ErrorDetailIsTheReadableMessageCollapsedAndCut) {
  // After collapsing, the text starts with the 13 characters of "<html> <body>", so 227 of the 300
  // x's fit into the 240 that are kept. The ellipsis comes on top of those, and the closing tag is
  // lost.
  const QString html = QStringLiteral("<html>\n  <body>") + QString(300, QLatin1Char('x')) + QStringLiteral("</body>");
  const QString exact(240, QLatin1Char('y'));
  const struct {
    const char* name;
    QString body;
    QString detail;
  } cases[] = {
      {"blank body", QStringLiteral(" \n\t "), QString()},
      {"error.message trimmed, inner runs made one space",
       QStringLiteral(R"({"error":{"message":"  Rate   limit reached\n"}})"), QStringLiteral("Rate limit reached")},
      {"error as text, own message", QStringLiteral(R"({"error":"bad","message":"Key  revoked"})"),
       QStringLiteral("Key revoked")},
      {"error.message a number, own message", QStringLiteral(R"({"error":{"message":7},"message":"Own"})"),
       QStringLiteral("Own")},
      {"no message anywhere: the body", QStringLiteral("{\"error\": {\"code\":   5}}"),
       QStringLiteral("{\"error\": {\"code\": 5}}")},
      {"a JSON array: the body", QStringLiteral(" [1,  2] "), QStringLiteral("[1, 2]")},
      {"not JSON, longer than 240: cut with an ellipsis", html,
       (QStringLiteral("<html> <body>") + QString(300, QLatin1Char('x'))).left(240) + QChar(0x2026)},
      {"exactly 240 characters: whole", exact, exact},
  };
  // Together the cases fix the order of choice: a text in error.message, then a text in the
  // top-level message, then the body itself. A number such as 7 doesn't count as a message, so
  // that case moves on to "Own".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(providerErrorDetail(c.body), c.detail);
  }
}

TEST(AiProviderConventionsTest, RepliesDecodeByTheirCharsetAndLimitsReadAsHoursMinutesSeconds) {
  // The "ä" takes two bytes in UTF-8, so reading these bytes as Latin-1 gives ten characters where
  // UTF-8 gives nine. That makes a wrong choice of charset visible. JSON without a charset reads
  // as UTF-8, the other types without one as Latin-1.
  const QByteArray bytes = QStringLiteral("Dämmerung").toUtf8();
  const struct {
    QByteArray contentType;
    QString text;
  } cases[] = {
      {"application/json", QStringLiteral("Dämmerung")},
      {"application/json; charset=utf-8", QStringLiteral("Dämmerung")},
      {"text/html", QString::fromLatin1(bytes)},
      {"text/plain; charset=\"ISO-8859-1\"", QString::fromLatin1(bytes)},
      {"", QString::fromLatin1(bytes)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType.toStdString());
    EXPECT_EQ(decodeReplyText({500, bytes, c.contentType}), c.text);
  }
  // Joined as text: a base ending in "/" keeps the doubled slash (Qt's
  // network layer sends a leading "//" of a path as one "/").
  EXPECT_EQ(joinProviderUrl(QStringLiteral("http://127.0.0.1:11434/"), QStringLiteral("/api/generate")).path(),
            QStringLiteral("//api/generate"));
  EXPECT_EQ(durationText(std::chrono::minutes(5)), QStringLiteral("0:05:00.000000"));
  EXPECT_EQ(durationText(std::chrono::minutes(10)), QStringLiteral("0:10:00.000000"));
  // 3'723'050 ms is 3600 s + 120 s + 3 s + 50 ms. Hours are not padded, minutes and seconds take
  // two digits, and the fraction has six.
  EXPECT_EQ(durationText(std::chrono::milliseconds(3'723'050)), QStringLiteral("1:02:03.050000"));
}

// A provider's reply is held to the budget of an MCP server's line: 4 MiB of
// empty objects, which would take over thirty times that, is refused (an
// error body of them reads as its text), while 4 MiB of rows is read.
TEST(AiProviderConventionsTest, AReplyIsReadWithinTheMemoryItsLengthAllows) {
  constexpr std::size_t kBytes = std::size_t(4) << 20;
  // Each "{}," takes three bytes, so 4 MiB holds about 1.4 million objects: a short text that
  // would need very many values in memory.
  std::string empty = R"({"data":[)";
  while (empty.size() < kBytes) empty += "{},";
  empty += "{}]}";
  std::string rows = R"({"data":[)";
  // Counts the rows written by the loop. The closing row with id -1 carries no comma, which keeps
  // the JSON valid and makes the expected size count + 1.
  int count = 0;
  for (; rows.size() < kBytes; ++count) {
    rows += R"({"id":)" + std::to_string(count) + R"(,"name":"row )" + std::to_string(count) + R"("},)";
  }
  rows += R"({"id":-1}]})";
  try {
    parseReplyObject({200, QByteArray::fromStdString(empty), "application/json"});
    // Reached when the parser accepts the text, which must fail the test. The exception is caught
    // by hand because its message is compared, with the budget worked out from the length of the
    // text.
    ADD_FAILURE() << "read";
  } catch (const JsonLimitException& refused) {
    EXPECT_EQ(refused.message(),
              QStringLiteral("The JSON text holds more values than its length allows (over %1 bytes of memory).")
                  .arg(peerJsonValueBudget(empty.size())));
  }
  // 240 characters of the body plus the ellipsis: the refusal stays inside the error reading,
  // which falls back to the plain text and doesn't throw.
  EXPECT_EQ(providerErrorDetail(QString::fromStdString(empty)).size(), 241);
  EXPECT_EQ(parseReplyObject({200, QByteArray::fromStdString(rows), "application/json"}).at("data").size(),
            static_cast<std::size_t>(count) + 1);
}

TEST(AiProviderConventionsTest, SettingsTakeStoredValuesUnchangedAndDefaultOnlyAbsentEndpoints) {
  testing::InMemoryCredentialStore empty;
  // The store lives on the stack, so the shared pointer gets a deleter that does nothing; the
  // default one would delete a local variable. The wait ends before the store goes out of scope.
  const AiProviderSettings defaults =
      blockingWait(AiProviderSettings::read(std::shared_ptr<CredentialStore>(&empty, [](CredentialStore*) {})));
  EXPECT_EQ(defaults.openAiEndpoint, QStringLiteral("https://api.openai.com/v1"));
  EXPECT_EQ(defaults.geminiEndpoint, QStringLiteral("https://generativelanguage.googleapis.com/v1beta"));
  EXPECT_EQ(defaults.ollamaEndpoint, QStringLiteral("http://127.0.0.1:11434"));
  EXPECT_EQ(defaults.comfyUiEndpoint, QStringLiteral("http://127.0.0.1:8188"));
  EXPECT_EQ(defaults.openAiModel, std::nullopt);
  EXPECT_EQ(defaults.geminiModel, std::nullopt);
  EXPECT_EQ(defaults.geminiAuth, GeminiAuthStyle::apiKeyHeader);

  auto store = std::make_shared<testing::InMemoryCredentialStore>();
  blockingWait(store->write(QStringLiteral("ai.openai.endpoint"), QStringLiteral(" https://proxy.example/v1/ ")));
  blockingWait(store->write(QStringLiteral("ai.gemini.model"), QStringLiteral("gemini-pro ")));
  const AiProviderSettings stored = blockingWait(AiProviderSettings::read(store));
  // The spaces around the endpoint and after the model must survive, because reading does not
  // trim.
  EXPECT_EQ(stored.openAiEndpoint, QStringLiteral(" https://proxy.example/v1/ "));
  EXPECT_EQ(stored.geminiModel, QStringLiteral("gemini-pro "));

  const struct {
    std::optional<QString> stored;
    GeminiAuthStyle style;
  } auths[] = {{QStringLiteral("bearer"), GeminiAuthStyle::bearer},
               {QStringLiteral("Bearer"), GeminiAuthStyle::apiKeyHeader},
               {QStringLiteral("api_key"), GeminiAuthStyle::apiKeyHeader},
               {std::nullopt, GeminiAuthStyle::apiKeyHeader}};
  // The match is exact: "Bearer" with a capital falls back to the key header, as an unknown or
  // absent value does.
  for (const auto& a : auths) EXPECT_EQ(toText(parseGeminiAuthStyle(a.stored)), toText(a.style));

  QStringList keys;
  for (const AiProviderDefinition& definition : aiProviderDefinitions()) {
    keys << definition.name + QStringLiteral(": ") + definition.settingKeys().join(QLatin1Char(' '));
  }
  EXPECT_EQ(keys, (QStringList{"OpenAI: ai.openai.api_key ai.openai.endpoint ai.openai.model",
                               "Gemini: ai.gemini.api_key ai.gemini.endpoint ai.gemini.model ai.gemini.auth",
                               "Ollama: ai.ollama.endpoint", "ComfyUI: ai.comfyui.endpoint"}));
}

// API keys stay in the vault; the other settings live in the preferences, an
// older vault copy is read until the preferences hold the key, and a removal
// there hides that copy.
TEST(AiProviderConventionsTest, SettingStoreKeepsOnlyApiKeysInTheVault) {
  auto vault = std::make_shared<testing::InMemoryCredentialStore>();
  auto preferences = std::make_shared<testing::FakePreferences>();
  AiSettingStore store(vault, preferences);
  // Written straight to the vault, past the setting store, to stand for a value saved there
  // earlier.
  blockingWait(vault->write(AiSettingKeys::openAiModel, QStringLiteral("older-model")));
  EXPECT_EQ(blockingWait(store.read(AiSettingKeys::openAiModel)), QStringLiteral("older-model"));

  blockingWait(store.write(AiSettingKeys::openAiApiKey, QStringLiteral("sk-1")));
  blockingWait(store.write(AiSettingKeys::geminiApiKey, QStringLiteral("gm-1")));
  blockingWait(store.write(AiSettingKeys::geminiEndpoint, QStringLiteral("https://gw.example")));
  blockingWait(store.remove(AiSettingKeys::openAiModel));
  EXPECT_EQ(vault->values(), (QHash<QString, QString>{{AiSettingKeys::openAiApiKey, QStringLiteral("sk-1")},
                                                      {AiSettingKeys::geminiApiKey, QStringLiteral("gm-1")},
                                                      {AiSettingKeys::openAiModel, QStringLiteral("older-model")}}));
  // The removed model key is still present in the preferences. That entry marks the removal:
  // without it the next read would fall through to "older-model", which the vault still holds.
  EXPECT_EQ(preferences->values.keys(), (QStringList{AiSettingKeys::geminiEndpoint, AiSettingKeys::openAiModel}));
  EXPECT_EQ(blockingWait(store.read(AiSettingKeys::openAiModel)), std::nullopt);
  EXPECT_EQ(blockingWait(store.read(AiSettingKeys::geminiEndpoint)), QStringLiteral("https://gw.example"));
  EXPECT_EQ(blockingWait(store.read(AiSettingKeys::geminiApiKey)), QStringLiteral("gm-1"));

  // An unreachable vault fails key reads but not the others.
  vault->failAlways(QStringLiteral("no keyring"));
  EXPECT_THROW(blockingWait(store.read(AiSettingKeys::openAiApiKey)), std::runtime_error);
  // Nothing was stored for this key, and the failing vault must read as "no value" here and not as
  // an error.
  EXPECT_EQ(blockingWait(store.read(AiSettingKeys::ollamaEndpoint)), std::nullopt);
  blockingWait(store.write(AiSettingKeys::ollamaEndpoint, QStringLiteral("http://127.0.0.1:9")));
  EXPECT_EQ(blockingWait(store.read(AiSettingKeys::ollamaEndpoint)), QStringLiteral("http://127.0.0.1:9"));
  EXPECT_THROW(blockingWait(store.write(AiSettingKeys::geminiApiKey, QStringLiteral("x"))), std::runtime_error);
  // A key that the vault refuses must not end up in the preferences, where it would lie outside
  // the vault.
  EXPECT_FALSE(preferences->values.contains(AiSettingKeys::geminiApiKey));
}

}  // namespace
}  // namespace zelk
