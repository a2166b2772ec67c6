// OpenAI and Gemini against their loopback fakes: the exact requests, the
// replies read, the failures and where a key may travel.
#include "ai_provider_rig.h"

#include "features/ai/data/http_gemini_client.h"
#include "features/ai/data/http_open_ai_client.h"
#include "features/ai/domain/generation_job.h"

#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::FakeGeminiServer;
using testing::FakeHttpRequest;
using testing::FakeOpenAiServer;
using testing::jsonReply;
using testing::ProviderRig;
using testing::aiRequest;

// Method, target, the headers that carry keys and types, and the body.
QString describeRequest(const FakeHttpRequest& request) {
  QStringList lines{request.method + QLatin1Char(' ') + request.target};
  // The header lines follow this fixed order and not the order of sending. An absent header adds
  // no line, so a key sent in the wrong header shows up as a difference in the text.
  for (const char* header : {"authorization", "x-goog-api-key", "content-type"}) {
    const QString name = QString::fromLatin1(header);
    if (request.headers.contains(name)) lines << name + QStringLiteral(": ") + request.headers.value(name);
  }
  // Added even when empty, so a GET without a body ends in a newline, as in the model listing
  // further down.
  lines << QString::fromUtf8(request.body);
  return lines.join(QLatin1Char('\n'));
}

// The store writes asynchronously. Waiting here makes sure the value is in place before a provider
// reads it.
void put(ProviderRig& rig, const char* key, const QString& value) {
  testing::blockingWait(rig.store->write(QString::fromLatin1(key), value));
}

TEST(AiCloudProvidersTest, EachProviderSendsTheExactRequestForItsSettings) {
  // Both servers serve all the cases, so their lists of received requests keep growing. They come
  // before the table because some cases build a setting from an endpoint.
  FakeOpenAiServer openAi;
  FakeGeminiServer gemini;
  const QString prompt = QStringLiteral("{\"text\":\"a lighthouse at dusk\"}");
  // Gives {"contents":[{"parts":[{"text":"a lighthouse at dusk"}]}]}, the same body for every
  // target used with Gemini here.
  const QString geminiBody = QStringLiteral("{\"contents\":[{\"parts\":[") + prompt + QStringLiteral("]}]}");
  const struct {
    const char* name;
    const char* provider;
    // Changes to the default setup, by stored key. The Gemini auth setting is compared exactly:
    // "bearer" sends an authorization header, while "Bearer", "api_key" or no setting sends the
    // key header. Endpoints are not tidied: one ending in "/v1/" followed by "/responses" gives
    // "/v1//responses".
    std::vector<std::pair<const char*, QString>> settings;
    // For OpenAI text the request's model comes first, then the configured one, then the default:
    // "o3" wins over "gpt-4.1", which wins over "gpt-5". Images do not use the configured model
    // and stay with "gpt-image-1".
    AiGenerationRequest request;
    // The whole request as describeRequest writes it, so a changed order of the JSON members also
    // fails the case.
    QString sent;
  } cases[] = {
      {"OpenAI text with the default model", "openai", {}, aiRequest(PromptTarget::story),
       "POST /v1/responses\nauthorization: Bearer sk-test\ncontent-type: application/json\n"
       "{\"model\":\"gpt-5\",\"input\":\"a lighthouse at dusk\",\"stream\":false}"},
      {"OpenAI dialogue with a configured model", "openai", {{"ai.openai.model", "gpt-4.1"}},
       aiRequest(PromptTarget::dialogue),
       "POST /v1/responses\nauthorization: Bearer sk-test\ncontent-type: application/json\n"
       "{\"model\":\"gpt-4.1\",\"input\":\"a lighthouse at dusk\",\"stream\":false}"},
      {"OpenAI audio: the request's model wins", "openai", {{"ai.openai.model", "gpt-4.1"}},
       aiRequest(PromptTarget::audio, QStringLiteral("o3")),
       "POST /v1/responses\nauthorization: Bearer sk-test\ncontent-type: application/json\n"
       "{\"model\":\"o3\",\"input\":\"a lighthouse at dusk\",\"stream\":false}"},
      {"OpenAI image ignores the configured model", "openai", {{"ai.openai.model", "gpt-4.1"}},
       aiRequest(PromptTarget::image),
       "POST /v1/images/generations\nauthorization: Bearer sk-test\ncontent-type: application/json\n"
       "{\"model\":\"gpt-image-1\",\"prompt\":\"a lighthouse at dusk\",\"n\":1}"},
      {"OpenAI endpoint ending in a slash keeps the doubled slash", "openai",
       {{"ai.openai.endpoint", openAi.endpoint() + "/"}}, aiRequest(PromptTarget::story),
       "POST /v1//responses\nauthorization: Bearer sk-test\ncontent-type: application/json\n"
       "{\"model\":\"gpt-5\",\"input\":\"a lighthouse at dusk\",\"stream\":false}"},
      {"Gemini with the key header and the default model", "gemini", {}, aiRequest(PromptTarget::image),
       "POST /v1beta/models/gemini-flash-lite-latest:generateContent\nx-goog-api-key: gm-test\n"
       "content-type: application/json\n" + geminiBody},
      {"Gemini \"bearer\" sends a bearer token", "gemini", {{"ai.gemini.auth", "bearer"}},
       aiRequest(PromptTarget::story),
       "POST /v1beta/models/gemini-flash-lite-latest:generateContent\nauthorization: Bearer gm-test\n"
       "content-type: application/json\n" + geminiBody},
      {"Gemini \"Bearer\" selects the key header", "gemini", {{"ai.gemini.auth", "Bearer"}},
       aiRequest(PromptTarget::story),
       "POST /v1beta/models/gemini-flash-lite-latest:generateContent\nx-goog-api-key: gm-test\n"
       "content-type: application/json\n" + geminiBody},
      {"Gemini \"api_key\" with a configured model", "gemini",
       {{"ai.gemini.auth", "api_key"}, {"ai.gemini.model", "gemini-pro"}}, aiRequest(PromptTarget::vfx),
       "POST /v1beta/models/gemini-pro:generateContent\nx-goog-api-key: gm-test\n"
       "content-type: application/json\n" + geminiBody},
      {"Gemini endpoint ending in two slashes keeps them", "gemini",
       {{"ai.gemini.endpoint", gemini.endpoint() + "//"}}, aiRequest(PromptTarget::story),
       "POST /v1beta///models/gemini-flash-lite-latest:generateContent\nx-goog-api-key: gm-test\n"
       "content-type: application/json\n" + geminiBody},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig brings a new store, so the settings of one case do not reach the next.
    ProviderRig rig;
    openAi.configure(*rig.store);
    gemini.configure(*rig.store);
    // Written after configure, so the case's values replace the ones set up there.
    for (const auto& [key, value] : c.settings) put(rig, key, value);
    testing::FakeHttpServer& server = QLatin1String(c.provider) == QLatin1String("openai") ? openAi.http() : gemini.http();
    const qsizetype before = server.received().size();
    // The outcome is ignored; this test is about the request that was sent.
    rig.failure(rig.provider(QString::fromLatin1(c.provider)).generate(c.request));
    // Exactly one more request than before: no retry and no extra lookup. The assertion also
    // guards the call to last() below.
    ASSERT_EQ(server.received().size(), before + 1);
    EXPECT_EQ(describeRequest(server.received().last()), c.sent);
  }
}

TEST(AiCloudProvidersTest, RepliesAreReadAsTheirFormatsSay) {
  FakeOpenAiServer openAi;
  FakeGeminiServer gemini;
  ProviderRig rig;
  openAi.configure(*rig.store);
  gemini.configure(*rig.store);
  // The same two providers serve the whole test. Between calls just the servers' replies change,
  // so each reply must be set before the call that reads it.
  AiProvider& openAiProvider = rig.provider(QStringLiteral("openai"));
  AiProvider& geminiProvider = rig.provider(QStringLiteral("gemini"));

  openAi.http().setReply(FakeOpenAiServer::kImages,
                         jsonReply(R"({"data":[{"url":"https://cdn.example/a.png"},{"b64_json":"AAAA"},"skipped"]})"));
  const AiGenerationResult images = rig.run(openAiProvider.generate(aiRequest(PromptTarget::image)));
  // Of the three entries, the plain string is skipped and the two objects are kept in order.
  ASSERT_EQ(images.outputs.size(), 2u);
  EXPECT_EQ(images.outputs[0].remoteUrl, QStringLiteral("https://cdn.example/a.png"));
  // The entry with inline data has no address, so remoteUrl is absent and not an empty text.
  EXPECT_EQ(images.outputs[1].remoteUrl, std::nullopt);
  EXPECT_EQ(images.outputs[1].mimeType, QStringLiteral("image/png"));

  // A non-empty "output_text" would be used first. An empty one or a number is passed over for the
  // first choice's message, and a reply with neither still counts as a success with an empty text.
  const struct {
    const char* reply;
    QString text;
  } texts[] = {
      {R"({"output_text":"","choices":[{"message":{"content":"from choices"}}]})", QStringLiteral("from choices")},
      {R"({"output_text":5,"choices":[{"message":{"content":"past a number"}}]})", QStringLiteral("past a number")},
      {R"({"id":"r1"})", QString()},
  };
  for (const auto& t : texts) {
    openAi.http().setReply(FakeOpenAiServer::kResponses, jsonReply(t.reply));
    const AiGenerationResult result = rig.run(openAiProvider.generate(aiRequest(PromptTarget::story)));
    ASSERT_EQ(result.outputs.size(), 1u);
    EXPECT_EQ(result.outputs[0].text, t.text) << t.reply;
  }

  // Only the first part of the first candidate is read, so "second" is dropped. No candidates give
  // one output with an empty text and not an error.
  const struct {
    const char* reply;
    QString text;
  } answers[] = {
      {R"({"candidates":[{"content":{"parts":[{"text":"first"},{"text":"second"}]}}]})", QStringLiteral("first")},
      {R"({"candidates":[]})", QString()},
  };
  for (const auto& a : answers) {
    gemini.http().setReply(FakeGeminiServer::generateRoute(), jsonReply(a.reply));
    const AiGenerationResult result = rig.run(geminiProvider.generate(aiRequest(PromptTarget::image)));
    ASSERT_EQ(result.outputs.size(), 1u);
    // The request was for an image, but Gemini's output is text whatever the target.
    EXPECT_EQ(result.outputs[0].type, AiOutputType::text);
    EXPECT_EQ(result.outputs[0].text, a.text) << a.reply;
  }

  // Used without a provider: the key is passed with each call and not read from the store.
  HttpOpenAiClient openAiClient(rig.http, openAi.endpoint(), std::nullopt, rig.timers);
  openAi.http().setReply(FakeOpenAiServer::kModels, jsonReply(R"({"data":["loose",{"id":"m1"},{"id":"m2"}]})"));
  const std::vector<AiModelInfo> openAiModels = rig.run(openAiClient.listModels(QStringLiteral("sk-test")));
  // "loose" is not an object and is skipped, so "m2" is at index 1.
  ASSERT_EQ(openAiModels.size(), 2u);
  EXPECT_EQ(openAiModels[1].id, QStringLiteral("m2"));

  HttpGeminiClient geminiClient(GeminiAuthStyle::apiKeyHeader, gemini.endpoint(), std::nullopt, rig.http, rig.timers);
  // The prefix "models/" is removed once at most: "models/a" becomes "a", "b" stays and
  // "models/models/c" becomes "models/c". An object without a name is kept with an empty id.
  gemini.http().setReply(FakeGeminiServer::kModels,
                         jsonReply(R"({"models":[{"name":"models/a"},{"name":"b"},{"name":"models/models/c"},{}]})"));
  QStringList ids;
  for (const AiModelInfo& model : rig.run(geminiClient.listModels(QStringLiteral("gm-test")))) ids << model.id;
  EXPECT_EQ(ids, (QStringList{"a", "b", "models/c", ""}));
  // The request has no body and no content type, so the text ends right after the key header's
  // line break.
  EXPECT_EQ(describeRequest(gemini.http().received().last()), QStringLiteral("GET /v1beta/models\nx-goog-api-key: gm-test\n"));

  // The tool model's call: empty instruction and declarations stay out.
  gemini.http().setReply(FakeGeminiServer::generateRoute(), jsonReply(R"({"candidates":[]})"));
  const Json contents = Json::parse(R"([{"role":"user","parts":[{"text":"hi"}]}])");
  // Called for the request it sends; the reply has no candidates and is not looked at.
  rig.run(geminiClient.generateContent(QStringLiteral("gm-test"), contents, Json::array(), QString()));
  EXPECT_EQ(gemini.http().received().last().body, QByteArray(R"({"contents":[{"role":"user","parts":[{"text":"hi"}]}]})"));
  // With both values given, the instruction is wrapped in "parts" and the declarations go into one
  // "tools" entry as "functionDeclarations". The contents are passed on as they are.
  rig.run(geminiClient.generateContent(QStringLiteral("gm-test"), contents,
                                       Json::parse(R"([{"name":"fs.read"}])"), QStringLiteral("Be brief.")));
  EXPECT_EQ(gemini.http().received().last().body,
            QByteArray(R"({"contents":[{"role":"user","parts":[{"text":"hi"}]}],)"
                       R"("systemInstruction":{"parts":[{"text":"Be brief."}]},)"
                       R"("tools":[{"functionDeclarations":[{"name":"fs.read"}]}]})"));
}

TEST(AiCloudProvidersTest, FailuresReadAsTheirStoredTextsAndSendNothingTheyNeedNot) {
  FakeOpenAiServer openAi;
  FakeGeminiServer gemini;
  // With nothing to quote from the body, the error text ends after the status.
  openAi.http().setReply(FakeOpenAiServer::kResponses, {500, QByteArray(), "application/json"});
  // The space at the end of the message checks trimming: the error text must end in "not valid."
  // with nothing after it.
  gemini.http().setReply(FakeGeminiServer::generateRoute(),
                         jsonReply(R"({"error":{"code":401,"message":"API key not valid. "}})", 401));
  const struct {
    const char* name;
    const char* provider;
    // Nothing stands for a key that was not configured. An empty key is treated the same way and
    // gives the same kind of error.
    std::optional<QString> key;
    // Replaces the servers' own endpoints. Plain http to another computer is refused, and so is an
    // address with a user name and password, although its host is the local fake server.
    std::optional<QString> endpoint;
    PromptTarget target;
    // The text starts with the kind of error: "Bad state" for failures and missing or withheld
    // keys, "Unsupported operation" for a target the provider does not offer.
    QString error;
    // False means that the call has to fail before any request goes out.
    bool sent;
  } cases[] = {
      {"OpenAI 500 with an empty body", "openai", QStringLiteral("sk-test"), std::nullopt, PromptTarget::story,
       "Bad state: OpenAI request failed with HTTP 500.", true},
      {"Gemini 401 with a JSON detail", "gemini", QStringLiteral("gm-test"), std::nullopt, PromptTarget::story,
       "Bad state: Gemini request failed with HTTP 401: API key not valid.", true},
      {"OpenAI video is refused before the key is read", "openai", std::nullopt, std::nullopt, PromptTarget::video,
       "Unsupported operation: Provider \"openai\" does not support target video.", false},
      {"Gemini video is refused before the key is read", "gemini", std::nullopt, std::nullopt, PromptTarget::video,
       "Unsupported operation: Provider \"gemini\" does not support target video.", false},
      {"OpenAI without a key", "openai", std::nullopt, std::nullopt, PromptTarget::image,
       "Bad state: OpenAI credentials are not configured.", false},
      {"Gemini with an empty key", "gemini", QString(), std::nullopt, PromptTarget::story,
       "Bad state: Gemini credentials are not configured.", false},
      {"OpenAI key over plain http to another computer", "openai", QStringLiteral("sk-test"),
       QStringLiteral("http://10.1.2.3"), PromptTarget::story,
       "Bad state: OpenAI credentials are only sent over https or to this computer.", false},
      {"Gemini key to an address with user info", "gemini", QStringLiteral("gm-test"),
       gemini.http().baseUri().replace("http://", "http://user:pw@") + QStringLiteral("/v1beta"), PromptTarget::story,
       "Bad state: Gemini credentials are only sent over https or to this computer.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProviderRig rig;
    openAi.configure(*rig.store, c.key);
    gemini.configure(*rig.store, c.key);
    // Written for both providers, as the case uses just one of them. These writes have to come
    // before failNext below, which makes a store operation fail and could otherwise hit one of
    // them.
    if (c.endpoint) {
      put(rig, "ai.openai.endpoint", *c.endpoint);
      put(rig, "ai.gemini.endpoint", *c.endpoint);
    }
    AiProvider& provider = rig.provider(QString::fromLatin1(c.provider));
    // A refused target must fail before the store is touched.
    if (c.target == PromptTarget::video) rig.store->failNext(QStringLiteral("the store was read"));
    // Counts both servers together, so a request sent to the wrong one is noticed as well.
    const qsizetype before = openAi.http().received().size() + gemini.http().received().size();
    EXPECT_EQ(rig.failure(provider.generate(aiRequest(c.target))), c.error);
    EXPECT_EQ(openAi.http().received().size() + gemini.http().received().size(), before + (c.sent ? 1 : 0));
  }

  // The tool model's and the listing's calls obey the same rule.
  ProviderRig rig;
  // Made directly with the remote endpoint, so the refusal comes from the client and does not
  // depend on a provider.
  HttpGeminiClient remote(GeminiAuthStyle::bearer, QStringLiteral("http://10.1.2.3/v1beta"), std::nullopt, rig.http,
                          rig.timers);
  EXPECT_EQ(rig.failure(remote.listModels(QStringLiteral("gm-test"))),
            QStringLiteral("Bad state: Gemini credentials are only sent over https or to this computer."));
  EXPECT_EQ(rig.failure(remote.generateContent(QStringLiteral("gm-test"), Json::array(), std::nullopt, QString())),
            QStringLiteral("Bad state: Gemini credentials are only sent over https or to this computer."));
  // The name localhost counts as this computer, so the key may travel over plain http here.
  HttpOpenAiClient local(rig.http, QStringLiteral("http://localhost:%1/v1").arg(openAi.http().port()), std::nullopt,
                         rig.timers);
  // No reply was set for this route; the two models are the fake server's own default.
  EXPECT_EQ(rig.run(local.listModels(QStringLiteral("sk-test"))).size(), 2u);
}

TEST(AiCloudProvidersTest, ACancelClosesTheHeldRequestAndALimitEndsItAsATimeout) {
  FakeOpenAiServer openAi;
  // The final true makes the server hold the request without answering, which heldCount and
  // closedWhileHeld then report. The text "late" is there to show up if a reply got through after
  // all.
  openAi.http().setReply(FakeOpenAiServer::kResponses,
                         testing::FakeHttpReply{200, R"({"output_text":"late"})", "application/json", 0, true});
  ProviderRig rig;
  // Measured by the rig's timers, which move when advance is called, so the test does not wait a
  // real second.
  rig.limits.request = std::chrono::seconds(1);
  openAi.configure(*rig.store);
  AiProvider& provider = rig.provider(QStringLiteral("openai"));

  // Unlike run, start returns at once with an object whose done and error are filled in later. The
  // last argument is the job id that cancel looks for.
  const auto cancelled = rig.start(provider, aiRequest(PromptTarget::story, std::nullopt, QStringLiteral("job-a")));
  // Waits until the request is at the server, so the cancel meets a call under way and not one
  // still to be sent.
  ASSERT_TRUE(testing::waitUntil([&] { return openAi.http().heldCount(FakeOpenAiServer::kResponses) == 1; }));
  testing::blockingWait(provider.cancel(QStringLiteral("job-a")));
  // Lets the cancelled call finish. Its result is then checked without waiting, so a cancel must
  // not depend on the server.
  testing::drainEvents();
  EXPECT_TRUE(cancelled->done);
  EXPECT_EQ(cancelled->error, QStringLiteral("Generation job job-a was cancelled."));
  // The server learns of the closed connection a little later, so this is polled.
  EXPECT_TRUE(testing::waitUntil([&] { return openAi.http().closedWhileHeld(FakeOpenAiServer::kResponses) == 1; }));

  // The same provider takes a new job after a cancel.
  const auto late = rig.start(provider, aiRequest(PromptTarget::story, std::nullopt, QStringLiteral("job-b")));
  // Counts requests held at this moment: job-a's was closed and no longer counts, so 1 means
  // job-b.
  ASSERT_TRUE(testing::waitUntil([&] { return openAi.http().heldCount(FakeOpenAiServer::kResponses) == 1; }));
  // 999 ms is one short of the limit, and the single millisecond below makes exactly 1000: the
  // call must still be open now and end at the limit.
  rig.timers.advance(std::chrono::milliseconds(999));
  testing::drainEvents();
  EXPECT_FALSE(late->done);
  rig.timers.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(testing::waitUntil([&] { return late->done; }));
  // The limit is written as hours, minutes and seconds with six decimals, so one second reads
  // 0:00:01.000000.
  EXPECT_EQ(late->error, QStringLiteral("TimeoutException: OpenAI request exceeded 0:00:01.000000."));
  // This count adds up over the test: one for the cancelled job-a and one for job-b, whose
  // connection the timeout must close too.
  EXPECT_TRUE(testing::waitUntil([&] { return openAi.http().closedWhileHeld(FakeOpenAiServer::kResponses) == 2; }));
}

}  // namespace
}  // namespace zelk
