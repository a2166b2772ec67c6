// Image jobs through the generation queue against the provider fakes, from
// the queued row to the files in the package.
#include "ai_provider_rig.h"
#include "ai_test_support.h"

namespace zelk {
namespace {

using testing::GenerationHarness;
using testing::ProviderRig;

QByteArray fileContent(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(AiProviderJobsTest, ImageJobsOfOpenAiAndComfyUiEndCompletedWithTheirFilesInThePackage) {
  testing::FakeOpenAiServer openAi;
  testing::FakeComfyUiServer comfy;
  ProviderRig rig;
  openAi.configure(*rig.store);
  comfy.configure(*rig.store);
  GenerationHarness h;
  h.registry = std::make_shared<AiProviderRegistry>(rig.registry());
  h.build(h.outputs, historyPromptLoader(h.history));

  h.submit(QStringLiteral("job-openai"), GenerationPriority::normal, true, QStringLiteral("openai"));
  h.submit(QStringLiteral("job-comfy"), GenerationPriority::normal, true, QStringLiteral("comfyui"));
  rig.run(h.queue->drain(), true);
  ASSERT_TRUE(rig.pollUntil([&] {
    return h.stored(QStringLiteral("job-openai")).status == GenerationJobStatus::completed &&
           h.stored(QStringLiteral("job-comfy")).status == GenerationJobStatus::completed;
  })) << h.stored(QStringLiteral("job-openai")).error.value_or("-").toStdString() << " / "
      << h.stored(QStringLiteral("job-comfy")).error.value_or("-").toStdString();

  EXPECT_EQ(h.filesOf(QStringLiteral("job-openai")), (QStringList{"metadata.json", "output_1.png"}));
  EXPECT_EQ(fileContent(h.jobFolder(QStringLiteral("job-openai")) + "/output_1.png"), QByteArray("\x89PNG picture"));
  EXPECT_EQ(h.filesOf(QStringLiteral("job-comfy")), (QStringList{"metadata.json", "output_1.png"}));
  EXPECT_EQ(fileContent(h.jobFolder(QStringLiteral("job-comfy")) + "/output_1.png"), QByteArray("\x89PNG comfy"));
  // The download was copied into the package and is gone from the private folder.
  EXPECT_EQ(QDir(rig.downloadFolder()).entryList(QDir::Files), QStringList());
}

}  // namespace
}  // namespace zelk
