// Ollama and ComfyUI against their loopback fakes: requests, downloads,
// failures, time limits and stopping one prompt on a shared server.
#include "ai_provider_rig.h"

#include "features/ai/domain/generation_job.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace zelk {
namespace {

using testing::FakeComfyUiServer;
using testing::FakeOllamaServer;
using testing::jsonReply;
using testing::ProviderRig;
using testing::aiRequest;

constexpr bool kPolling = true;

QStringList targetsOf(const testing::FakeHttpServer& server) {
  QStringList targets;
  for (const testing::FakeHttpRequest& request : server.received()) targets << request.method + ' ' + request.target;
  return targets;
}

TEST(AiLocalProvidersTest, OllamaSendsOneUnstreamedGenerateWithoutAKey) {
  FakeOllamaServer ollama;
  ProviderRig rig;
  ollama.configure(*rig.store);
  AiProvider& provider = rig.provider(QStringLiteral("ollama"));
  const AiGenerationResult result = rig.run(provider.generate(aiRequest(PromptTarget::dialogue)));
  ASSERT_EQ(result.outputs.size(), 1u);
  EXPECT_EQ(result.outputs[0].text, QStringLiteral("Fog rolls in."));
  const testing::FakeHttpRequest sent = ollama.http().received().last();
  EXPECT_EQ(sent.target, QStringLiteral("/api/generate"));
  EXPECT_EQ(sent.body, QByteArray(R"({"model":"llama3.2","prompt":"a lighthouse at dusk","stream":false})"));
  EXPECT_FALSE(sent.headers.contains(QStringLiteral("authorization")));
  EXPECT_EQ(sent.headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));

  ollama.http().setReply(FakeOllamaServer::kGenerate, jsonReply(R"({"done":true})"));
  EXPECT_EQ(rig.run(provider.generate(aiRequest(PromptTarget::story))).outputs.at(0).text, QString());
  ollama.http().setReply(FakeOllamaServer::kGenerate, jsonReply(R"({"error":"model 'llama3.2' not found"})", 404));
  EXPECT_EQ(rig.failure(provider.generate(aiRequest(PromptTarget::story))),
            QStringLiteral("Bad state: Ollama request failed with HTTP 404."));
  const qsizetype sentBefore = ollama.http().received().size();
  for (const PromptTarget refused : {PromptTarget::image, PromptTarget::video, PromptTarget::audio}) {
    EXPECT_EQ(rig.failure(provider.generate(aiRequest(refused))),
              QStringLiteral("Unsupported operation: Ollama supports text generation only."));
  }
  EXPECT_EQ(ollama.http().received().size(), sentBefore);
}

TEST(AiLocalProvidersTest, ComfyUiSubmitsTheSevenNodeGraphPollsAndDownloads) {
  FakeComfyUiServer comfy;
  comfy.plan({.emptyPolls = 2});
  ProviderRig rig;
  testing::blockingWait(rig.store->write(QStringLiteral("ai.comfyui.endpoint"), comfy.endpoint() + "//"));
  AiProvider& provider = rig.provider(QStringLiteral("comfyui"));
  EXPECT_EQ(rig.failure(provider.generate(aiRequest(PromptTarget::story))),
            QStringLiteral("Unsupported operation: ComfyUI adapter currently supports image workflows only."));
  EXPECT_TRUE(comfy.http().received().isEmpty());

  const AiGenerationResult result = rig.run(provider.generate(aiRequest(PromptTarget::dialogue)), kPolling);
  EXPECT_EQ(targetsOf(comfy.http()),
            (QStringList{"POST /prompt", "GET /history/prompt-1", "GET /history/prompt-1", "GET /history/prompt-1",
                         "GET /view?filename=ZelkTalvenor_00001_.png&subfolder=&type=output"}));
  QString workflow = QString::fromUtf8(comfy.http().received().first().body);
  static const QRegularExpression seedPattern(QStringLiteral("\"seed\":(\\d+),"));
  const QRegularExpressionMatch seed = seedPattern.match(workflow);
  ASSERT_TRUE(seed.hasMatch());
  EXPECT_LE(seed.captured(1).toLongLong(), 2147483646);
  workflow.replace(seed.capturedStart(1), seed.capturedLength(1), QStringLiteral("SEED"));
  EXPECT_EQ(workflow,
            QStringLiteral(
                R"({"prompt":{"1":{"class_type":"CheckpointLoaderSimple","inputs":{"ckpt_name":"sd_xl_base_1.0.safetensors"}},)"
                R"("2":{"class_type":"CLIPTextEncode","inputs":{"text":"a lighthouse at dusk","clip":["1",1]}},)"
                R"("3":{"class_type":"CLIPTextEncode","inputs":{"text":"","clip":["1",1]}},)"
                R"("4":{"class_type":"EmptyLatentImage","inputs":{"width":1024,"height":1024,"batch_size":1}},)"
                R"("5":{"class_type":"KSampler","inputs":{"seed":SEED,"steps":20,"cfg":7.0,"sampler_name":"euler",)"
                R"("scheduler":"normal","denoise":1.0,"model":["1",0],"positive":["2",0],"negative":["3",0],)"
                R"("latent_image":["4",0]}},"6":{"class_type":"VAEDecode","inputs":{"samples":["5",0],"vae":["1",2]}},)"
                R"("7":{"class_type":"SaveImage","inputs":{"filename_prefix":"ZelkTalvenor","images":["6",0]}}}})"));
  EXPECT_EQ(comfy.http().received().first().headers.value(QStringLiteral("content-type")),
            QStringLiteral("application/json"));

  ASSERT_EQ(result.outputs.size(), 1u);
  const AiGeneratedOutput& image = result.outputs[0];
  EXPECT_EQ(image.localPath, rig.downloadFolder() + QStringLiteral("/job-1_1.png"));
  EXPECT_TRUE(image.temporaryFile);
  QFile file(*image.localPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("\x89PNG comfy"));
  struct stat folder {};
  ASSERT_EQ(::stat(QFile::encodeName(rig.downloadFolder()).constData(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST(AiLocalProvidersTest, ComfyUiNamesFilesByPositionAndAPlainSuffixOnly) {
  FakeComfyUiServer comfy;
  comfy.plan({.outputs = R"({"9":{"images":[{"filename":"a.JPEG","subfolder":"s","type":"temp"}]},)"
                         R"("8":{"text":["not an image"]},)"
                         R"("7":{"images":[{"subfolder":""},{"filename":"../../x.png/.."},{"filename":"noext"},)"
                         R"({"filename":"anim.gif"},{"filename":"b.webp"}]}})"});
  for (const char* name : {"a.JPEG", "../../x.png/..", "noext", "anim.gif", "b.webp"}) {
    comfy.serveFile(QString::fromLatin1(name), QByteArray("bytes of ") + name);
  }
  ProviderRig rig;
  comfy.configure(*rig.store);
  const AiGenerationResult result =
      rig.run(rig.provider(QStringLiteral("comfyui")).generate(aiRequest(PromptTarget::image)), kPolling);
  QStringList outputs;
  for (const AiGeneratedOutput& output : result.outputs) {
    QFile file(*output.localPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    outputs << output.localPath->mid(rig.downloadFolder().size() + 1) + ' ' + output.mimeType + ' ' +
                   QString::fromLatin1(file.readAll());
  }
  EXPECT_EQ(outputs, (QStringList{"job-1_1.jpeg image/jpeg bytes of a.JPEG",
                                  "job-1_3.png image/png bytes of ../../x.png/..",
                                  "job-1_4.png image/png bytes of noext", "job-1_5.gif image/png bytes of anim.gif",
                                  "job-1_6.webp image/webp bytes of b.webp"}));
  EXPECT_TRUE(targetsOf(comfy.http()).contains(QStringLiteral("GET /view?filename=a.JPEG&subfolder=s&type=temp")));
  EXPECT_EQ(QDir(rig.downloads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"private"});
}

TEST(AiLocalProvidersTest, ComfyUiFailuresReadAsTheirOperations) {
  const auto images = [](std::size_t count) {
    QByteArray list;
    for (std::size_t i = 0; i < count; ++i) list += (i == 0 ? "" : ",") + QByteArray(R"({"filename":"i.png"})");
    return R"({"7":{"images":[)" + list + "]}}";
  };
  testing::FakeHttpReply huge{200, {}, "image/png", kMaxGenerationOutputBytes + 1};
  const struct {
    const char* name;
    QString route;
    testing::FakeHttpReply reply;
    FakeComfyUiServer::Plan plan;
    QString error;
  } cases[] = {
      {"submission refused", "POST /prompt", {500, "boom", "text/plain"}, {},
       "Bad state: ComfyUI prompt submission failed with HTTP 500."},
      {"an empty prompt id", "POST /prompt", jsonReply(R"({"prompt_id":""})"), {},
       "Bad state: ComfyUI response did not contain prompt_id."},
      {"history refused", "GET /history/prompt-1", {502, "", "text/plain"}, {},
       "Bad state: ComfyUI history polling failed with HTTP 502."},
      {"download refused", "GET /view", {404, "", "text/plain"}, {},
       "Bad state: ComfyUI image download failed with HTTP 404."},
      {"more images than a job keeps", {}, {}, {.outputs = images(kMaxGenerationOutputs + 1)},
       "Bad state: ComfyUI reported 17 images; a job keeps at most 16."},
      {"an image past the size cap", "GET /view", huge, {}, "The download is larger than 268435456 bytes"},
      {"no image with a file name", {}, {}, {.outputs = R"({"7":{"images":[{"subfolder":""}]}})"},
       "Bad state: ComfyUI completed without image outputs."},
      {"an error entry ends the wait at the next poll", {}, {}, {.emptyPolls = 3, .serverError = true},
       "Bad state: ComfyUI generation prompt-1 failed on the server."},
      {"no images within the limit", {}, {}, {.emptyPolls = 1000},
       "TimeoutException: ComfyUI generation prompt-1 exceeded 0:00:01.000000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeComfyUiServer comfy;
    comfy.plan(c.plan);
    if (!c.route.isEmpty()) comfy.http().setReply(c.route, c.reply);
    ProviderRig rig;
    rig.timing.waitLimit = std::chrono::seconds(1);
    comfy.configure(*rig.store);
    EXPECT_EQ(rig.failure(rig.provider(QStringLiteral("comfyui")).generate(aiRequest(PromptTarget::image)), kPolling),
              c.error);
    // One poll every 50 ms until the second has passed; none after an error entry.
    const qsizetype polls = targetsOf(comfy.http()).filter(QStringLiteral("/history/")).size();
    if (c.plan.emptyPolls == 1000) {
      EXPECT_EQ(polls, 20);
    }
    if (c.plan.serverError) {
      EXPECT_EQ(polls, 4);
    }
    EXPECT_EQ(QDir(rig.downloadFolder()).entryList(QDir::Files), QStringList());
  }
}

TEST(AiLocalProvidersTest, ACancelStopsOnlyItsOwnPromptOnTheServer) {
  {
    SCOPED_TRACE("A cancelled while it runs, B waiting behind it");
    FakeComfyUiServer comfy;
    comfy.plan({.emptyPolls = 1000});
    comfy.plan({.emptyPolls = 2});
    ProviderRig rig;
    comfy.configure(*rig.store);
    AiProvider& provider = rig.provider(QStringLiteral("comfyui"));
    const auto a = rig.start(provider, aiRequest(PromptTarget::image, std::nullopt, QStringLiteral("job-a")));
    ASSERT_TRUE(testing::waitUntil([&] { return comfy.runningPrompt() == QLatin1String("prompt-1"); }));
    const auto b = rig.start(provider, aiRequest(PromptTarget::image, std::nullopt, QStringLiteral("job-b")));
    ASSERT_TRUE(testing::waitUntil([&] { return comfy.pendingPrompts() == QStringList{"prompt-2"}; }));
    ASSERT_TRUE(rig.pollUntil([&] { return targetsOf(comfy.http()).count("GET /history/prompt-1") >= 2; }));

    testing::blockingWait(provider.cancel(QStringLiteral("job-a")));
    EXPECT_EQ(comfy.interrupts(), QStringList{R"({"prompt_id":"prompt-1"})"});
    EXPECT_TRUE(comfy.deletions().isEmpty());
    ASSERT_TRUE(testing::waitUntil([&] { return a->done; }));
    EXPECT_EQ(a->error, QStringLiteral("Generation job job-a was cancelled."));
    const qsizetype pollsOfA = targetsOf(comfy.http()).count("GET /history/prompt-1");

    ASSERT_TRUE(rig.pollUntil([&] { return b->done; }));
    EXPECT_EQ(b->error, QString());
    ASSERT_TRUE(b->result);
    EXPECT_EQ(b->result->outputs.size(), 1u);
    EXPECT_EQ(targetsOf(comfy.http()).count("GET /history/prompt-1"), pollsOfA);
  }
  {
    SCOPED_TRACE("A cancelled while it waits");
    FakeComfyUiServer comfy;
    comfy.plan({.emptyPolls = 1000});
    comfy.plan({.emptyPolls = 1000});
    ProviderRig rig;
    comfy.configure(*rig.store);
    AiProvider& provider = rig.provider(QStringLiteral("comfyui"));
    const auto other = rig.start(provider, aiRequest(PromptTarget::image, std::nullopt, QStringLiteral("job-c")));
    ASSERT_TRUE(testing::waitUntil([&] { return comfy.runningPrompt() == QLatin1String("prompt-1"); }));
    const auto a = rig.start(provider, aiRequest(PromptTarget::image, std::nullopt, QStringLiteral("job-a")));
    ASSERT_TRUE(testing::waitUntil([&] { return targetsOf(comfy.http()).contains("GET /history/prompt-2"); }));
    EXPECT_EQ(comfy.pendingPrompts(), QStringList{"prompt-2"});
    testing::blockingWait(provider.cancel(QStringLiteral("job-a")));
    EXPECT_EQ(comfy.deletions(), QStringList{"prompt-2"});
    EXPECT_TRUE(comfy.interrupts().isEmpty());
    EXPECT_EQ(comfy.runningPrompt(), QStringLiteral("prompt-1"));
    ASSERT_TRUE(testing::waitUntil([&] { return a->done; }));
    EXPECT_EQ(a->error, QStringLiteral("Generation job job-a was cancelled."));

    comfy.http().setReply(QStringLiteral("GET /queue"), {500, "", "text/plain"});
    EXPECT_EQ(rig.failure(provider.cancel(QStringLiteral("job-c"))),
              QStringLiteral("Bad state: ComfyUI cancellation failed with HTTP 500."));
    ASSERT_TRUE(testing::waitUntil([&] { return other->done; }));
  }
}

}  // namespace
}  // namespace zelk
