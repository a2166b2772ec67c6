// What a job's outputs leave in the package and in the database.
#include "ai_test_support.h"

#include "support/fake_http_server.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"
#include "support/thrown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::GenerationHarness;

// The optional sources come in the order text, remote address, local path, so a caller that wants
// a later one passes std::nullopt for those before it. The MIME type is given second here but goes
// last into the struct.
AiGeneratedOutput output(AiOutputType type, const char* mime, std::optional<QString> text = std::nullopt,
                         std::optional<QString> remote = std::nullopt, std::optional<QString> local = std::nullopt) {
  return {type, std::move(text), std::move(remote), std::move(local), QString::fromLatin1(mime)};
}

// A file that can't be opened reads as "<missing>", which keeps it apart from an empty file, whose
// content is "". The tables below also use "<missing>" as an expected value.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class AiOutputFilesTest : public ::testing::Test {
 protected:
  // A file the provider wrote, relative to the package.
  QString providerFile(const QString& name, const QByteArray& bytes) {
    // The bytes go under the package root, while the returned path leaves the root out: "a.png" is
    // written to root/tmp/a.png and comes back as "tmp/a.png". A test that needs an absolute path
    // puts h.root in front itself.
    fs::createDirectories(h.root + QStringLiteral("/tmp"));
    fs::writeFileSynced(h.root + QStringLiteral("/tmp/") + name, bytes);
    return QStringLiteral("tmp/") + name;
  }

  // The result has to be set before the job is submitted, since the provider looks it up by job id
  // when the job runs. Draining the queue first means the returned job is read back from storage
  // in its final state, not as it was submitted.
  GenerationJob run(const QString& jobId, AiGenerationResult result) {
    h.provider->setResult(jobId, std::move(result));
    h.submit(jobId);
    blockingWait(h.queue->drain());
    return h.stored(jobId);
  }

  GenerationHarness h;
};

// Two counts run side by side: row ids use the output's index from 0, file names the index plus 1.
// The third output is therefore row j1-2 and file output_3.txt.
TEST_F(AiOutputFilesTest, EachOutputBecomesAFileARowAndTheMetadataOfTheLast) {
  // The first picture is named by a path relative to the package and the second by an absolute
  // path into it; both forms must be accepted.
  const GenerationJob job =
      run(QStringLiteral("j1"),
          {{output(AiOutputType::image, "image/png", std::nullopt, std::nullopt, providerFile("a.png", "PNG")),
            output(AiOutputType::image, "image/jpeg", std::nullopt, std::nullopt,
                   h.root + QLatin1Char('/') + providerFile("b.jpg", "JPG")),
            output(AiOutputType::text, "text/plain", QStringLiteral("Ein Leuchtturm · dämmerig"))}});
  EXPECT_EQ(job.status, GenerationJobStatus::completed);
  EXPECT_EQ(h.filesOf(QStringLiteral("j1")),
            (QStringList{"metadata.json", "output_1.png", "output_2.jpg", "output_3.txt"}));
  EXPECT_EQ(contentOf(h.jobFolder("j1") + "/output_1.png"), "PNG");
  EXPECT_EQ(contentOf(h.jobFolder("j1") + "/output_2.jpg"), "JPG");
  EXPECT_EQ(contentOf(h.jobFolder("j1") + "/output_3.txt"), QStringLiteral("Ein Leuchtturm · dämmerig").toUtf8());
  // The job has a single metadata.json, so after three outputs it holds index 2, the text. The
  // comparison is on bytes: key order, the absence of spaces and the null model all count, and
  // only the prompt history id is filled in from the job.
  EXPECT_EQ(contentOf(h.jobFolder("j1") + "/metadata.json"),
            QStringLiteral("{\"jobId\":\"j1\",\"provider\":\"fake\",\"model\":null,\"promptHistoryId\":\"%1\","
                           "\"outputIndex\":2,\"outputType\":\"text\",\"mimeType\":\"text/plain\","
                           "\"createdAt\":\"2024-05-01T14:03:22.123456\"}")
                .arg(job.promptHistoryId)
                .toUtf8());
  const std::vector<db::AiGenerationOutput> rows = blockingWait(h.repository->getOutputs(QStringLiteral("j1")));
  QStringList stored;
  // Each row is flattened to "id type path mime", with "-" for a null column, so that one list
  // comparison shows a wrong or absent value.
  for (const db::AiGenerationOutput& row : rows) {
    stored << row.id() + QLatin1Char(' ') + row.outputType() + QLatin1Char(' ') + row.localPath().value_or("-") +
                  QLatin1Char(' ') + row.mimeType().value_or("-");
  }
  // Sorting keeps the check independent of the order in which the rows are returned.
  stored.sort();
  EXPECT_EQ(stored, (QStringList{"j1-0 image assets/ai/generations/j1/output_1.png image/png",
                                 "j1-1 image assets/ai/generations/j1/output_2.jpg image/jpeg",
                                 "j1-2 text assets/ai/generations/j1/output_3.txt text/plain"}));

  // Run again after a retry: one output in another type at position 0.
  h.database->execute(QStringLiteral("UPDATE ai_generation_jobs SET status = 'failed'"));
  // Both pictures now carry only text, and that text becomes the file's bytes. image/webp gives
  // the extension webp, whereas image/gif ends up as png, as the file list below shows.
  h.provider->setResult(QStringLiteral("j1"), {{output(AiOutputType::image, "image/webp", QStringLiteral("W")),
                                                output(AiOutputType::image, "image/gif", QStringLiteral("GIF"))}});
  // The job goes back into the queue under its old id, so the new outputs claim the row ids j1-0
  // and j1-1 again.
  GenerationJob again = h.stored(QStringLiteral("j1")).copyWith(true);
  h.queue->enqueue(again);
  blockingWait(h.queue->drain());
  // A second run deletes nothing from the first. Position 1 now has both the png and the webp,
  // position 2 both the jpg and the png, and output_3.txt stays although this run had only two
  // outputs.
  EXPECT_EQ(h.filesOf(QStringLiteral("j1")),
            (QStringList{"metadata.json", "output_1.png", "output_1.webp", "output_2.jpg", "output_2.png",
                         "output_3.txt"}));
  EXPECT_EQ(contentOf(h.jobFolder("j1") + "/output_2.png"), "GIF");
  // Still three rows, not five: the first two were replaced under their ids, and j1-2 is left over
  // from the first run.
  EXPECT_EQ(h.outputIds(QStringLiteral("j1")), (std::vector<QString>{"j1-0", "j1-1", "j1-2"}));
  const std::optional<db::AiGenerationOutput> replaced = blockingWait(h.repository->getOutput(QStringLiteral("j1-0")));
  ASSERT_TRUE(replaced);
  // The replaced row points at the new file, so the old output_1.png remains on disk with no row
  // naming it.
  EXPECT_EQ(replaced->localPath(), QStringLiteral("assets/ai/generations/j1/output_1.webp"));
}

// Every flush of a job's outputs waits as a slow disk makes it; the
// window's thread makes none of them, and every kind of output lands whole.
TEST_F(AiOutputFilesTest, AJobOnASlowDiskFlushesNothingOnTheWindowsThread) {
  // An entry's place in this table decides its file name, because the outputs are handed over in
  // the same order. The provider's picture is written while the table is built, before the slow
  // disk below exists, so that flush doesn't count.
  const struct {
    AiGeneratedOutput output;
    QString file;
    QByteArray bytes;
  } cases[] = {
      {output(AiOutputType::image, "image/png", std::nullopt, std::nullopt, providerFile("a.png", "PNG")),
       QStringLiteral("output_1.png"), "PNG"},
      {output(AiOutputType::text, "text/plain", QStringLiteral("Ombak · pagi")), QStringLiteral("output_2.txt"),
       QStringLiteral("Ombak · pagi").toUtf8()},
  };
  AiGenerationResult result;
  // The outputs are copied, not moved, since the table is read again for the checks.
  for (const auto& c : cases) result.outputs.push_back(c.output);
  testing::SyncProbe::SlowDisk slowDisk(testing::kSlowFlushDelay);
  const GenerationJob job = run(QStringLiteral("slow"), std::move(result));
  EXPECT_EQ(job.status, GenerationJobStatus::completed);
  for (const auto& c : cases) EXPECT_EQ(contentOf(h.jobFolder("slow") + "/" + c.file), c.bytes) << c.file.toStdString();
  // The comma in the searched text ends the number, so an index such as 10 would not match.
  EXPECT_TRUE(QString::fromUtf8(contentOf(h.jobFolder("slow") + "/metadata.json")).contains("\"outputIndex\":1,"));
  EXPECT_EQ(h.outputIds(QStringLiteral("slow")), (std::vector<QString>{"slow-0", "slow-1"}));
  // The thread that made the slow disk also waits for the queue, so work done inline during that
  // wait would be listed here.
  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
}

// Two outputs of one job asked one after the other, the first a copy that
// takes longer than the second's text: both files whole, and the metadata
// is the second's, as the order of the calls says.
TEST_F(AiOutputFilesTest, OutputsOfOneJobAreStoredInTheOrderOfTheCalls) {
  // This test calls persist itself instead of draining the queue, which lets it hold two
  // unfinished calls for one job at once.
  const GenerationJob job = h.submit(QStringLiteral("pair"), GenerationPriority::normal, false);
  // A QCoro task starts running when it is called, not when it is awaited, so both calls are under
  // way before either is waited for.
  QCoro::Task<SavedGenerationOutput> first = h.outputs->persist(
      0, job, output(AiOutputType::image, "image/png", std::nullopt, std::nullopt, providerFile("c.png", "COPIED")));
  QCoro::Task<SavedGenerationOutput> second = h.outputs->persist(1, job, testing::textOutput(QStringLiteral("kedua")));
  // The second is waited for first on purpose: the order of waiting must not decide whose metadata
  // stays.
  EXPECT_EQ(blockingWait(std::move(second)).localPath, QStringLiteral("assets/ai/generations/pair/output_2.txt"));
  EXPECT_EQ(blockingWait(std::move(first)).localPath, QStringLiteral("assets/ai/generations/pair/output_1.png"));
  EXPECT_EQ(contentOf(h.jobFolder("pair") + "/output_1.png"), "COPIED");
  EXPECT_EQ(contentOf(h.jobFolder("pair") + "/output_2.txt"), "kedua");
  const Json metadata = parseJson(contentOf(h.jobFolder("pair") + "/metadata.json").toStdString());
  EXPECT_EQ(metadata["outputIndex"], 1);
  EXPECT_EQ(metadata["outputType"], "text");
  EXPECT_EQ(h.filesOf(QStringLiteral("pair")), (QStringList{"metadata.json", "output_1.png", "output_2.txt"}));
}

TEST_F(AiOutputFilesTest, RemoteOutputsAreDownloadedOverHttpOnly) {
  testing::FakeHttpServer server;
  testing::FakeHttpServer elsewhere;
  // This server would answer if asked, so a followed redirect would show up both in the stored
  // file and in its list of requests.
  elsewhere.setReply(QStringLiteral("GET /private/data"), {200, QByteArrayLiteral("another host's data")});
  server.setReply(QStringLiteral("GET /story.txt"), {200, QByteArrayLiteral("from the wire")});
  testing::FakeHttpReply away{302, {}, "text/plain"};
  away.location = elsewhere.url(QStringLiteral("/private/data")).toUtf8();
  server.setReply(QStringLiteral("GET /away.png"), away);
  // The body stays empty and only the size given is one byte over the cap, so the test needn't
  // hold 256 MiB in memory.
  server.setReply(QStringLiteral("GET /huge.png"), {200, {}, "image/png", kMaxGenerationOutputBytes + 1});
  const QString secret = h.folder.path() + QStringLiteral("/secret.txt");
  fs::writeFileSynced(secret, "do not carry me");

  const struct {
    const char* name;
    AiGeneratedOutput output;
    // Without a value the message isn't checked. Whether the job should fail is decided by the
    // file column instead: the first case has no error and completes, the relative path has none
    // and must still fail.
    std::optional<QString> error;
    QByteArray file;
  } cases[] = {
      {"a text output with an address is downloaded, not written from its text",
       output(AiOutputType::text, "text/plain", QStringLiteral("inline"), server.url(QStringLiteral("/story.txt"))),
       std::nullopt, "from the wire"},
      {"a 404 fails the job", output(AiOutputType::image, "image/png", std::nullopt, server.url("/gone.png")),
       QStringLiteral("Bad state: Remote output download failed with HTTP 404."), "<missing>"},
      {"a file address is refused",
       output(AiOutputType::text, "text/plain", std::nullopt, QUrl::fromLocalFile(secret).toString()),
       QStringLiteral("Bad state: Remote output address must be http or https."), "<missing>"},
      {"a relative provider path may not leave the package",
       output(AiOutputType::text, "text/plain", std::nullopt, std::nullopt, QStringLiteral("../../secret.txt")),
       std::nullopt, "<missing>"},
      {"a redirect to another host is not followed",
       output(AiOutputType::image, "image/png", std::nullopt, server.url(QStringLiteral("/away.png"))),
       QStringLiteral("The download was redirected to another host: ") + elsewhere.baseUri(), "<missing>"},
      {"an output past the size cap fails the job",
       output(AiOutputType::image, "image/png", std::nullopt, server.url(QStringLiteral("/huge.png"))),
       QStringLiteral("The download is larger than 268435456 bytes"), "<missing>"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh id for each case gives it its own job folder and rows, so nothing stored by an
    // earlier case can satisfy a later check.
    const QString jobId = QStringLiteral("r%1").arg(++n);
    const GenerationJob job = run(jobId, {{c.output}});
    const QString ext = c.output.type == AiOutputType::text ? QStringLiteral("txt") : QStringLiteral("png");
    EXPECT_EQ(contentOf(h.jobFolder(jobId) + QStringLiteral("/output_1.") + ext), c.file);
    if (c.file == "<missing>") {
      EXPECT_EQ(job.status, GenerationJobStatus::failed);
      if (c.error) {
        EXPECT_EQ(job.error, c.error);
      }
      EXPECT_TRUE(h.outputIds(jobId).empty());
    } else {
      EXPECT_EQ(job.status, GenerationJobStatus::completed);
    }
  }
  // The four requests are story.txt, gone.png, away.png and huge.png. The file address and the
  // relative path must fail without asking the server.
  EXPECT_EQ(server.received().size(), 4);
  EXPECT_TRUE(elsewhere.received().isEmpty());
}

TEST_F(AiOutputFilesTest, AJobOfMoreOutputsThanTheCapFailsAndKeepsNone) {
  // Both sides of the limit are run: 16 outputs complete, 17 fail.
  for (const std::size_t count : {kMaxGenerationOutputs, kMaxGenerationOutputs + 1}) {
    SCOPED_TRACE(count);
    const QString jobId = QStringLiteral("n%1").arg(count);
    AiGenerationResult result;
    for (std::size_t i = 0; i < count; ++i) {
      result.outputs.push_back(output(AiOutputType::text, "text/plain", QStringLiteral("line %1").arg(i)));
    }
    const GenerationJob job = run(jobId, result);
    if (count == kMaxGenerationOutputs) {
      EXPECT_EQ(job.status, GenerationJobStatus::completed);
      EXPECT_EQ(h.outputIds(jobId).size(), count);
    } else {
      EXPECT_EQ(job.status, GenerationJobStatus::failed);
      // The numbers are written out, so a change to kMaxGenerationOutputs needs this text changed
      // too.
      EXPECT_EQ(job.error, QStringLiteral("Bad state: The provider returned 17 outputs; a job keeps at most 16."));
      EXPECT_TRUE(h.outputIds(jobId).empty());
      // The job is refused as a whole: the first 16 outputs aren't kept, and not even an empty
      // folder remains.
      EXPECT_FALSE(QFileInfo::exists(h.jobFolder(jobId)));
    }
  }
}

// A package copied or synced from elsewhere may hold a link where an
// output's file or folder goes: storing the output must not write through
// it into the user's files.
TEST_F(AiOutputFilesTest, ALinkInTheOutputsPlaceLeavesTheLinksTargetUntouched) {
  testing::FakeHttpServer server;
  server.setReply(QStringLiteral("GET /story.txt"), {200, QByteArrayLiteral("from the wire")});
  const QString outside = h.folder.path() + QStringLiteral("/Documents");
  const QString thesis = outside + QStringLiteral("/thesis.docx");
  const struct {
    const char* name;
    AiGeneratedOutput output;
    // Empty means that the job folder itself is the link.
    QString link;  // relative to the job folder
    QString target;
  } cases[] = {
      {"copied picture at a linked name",
       output(AiOutputType::image, "image/png", std::nullopt, std::nullopt, providerFile("a.png", "PNG")),
       QStringLiteral("output_1.png"), thesis},
      {"text at a linked name", output(AiOutputType::text, "text/plain", QStringLiteral("words")),
       QStringLiteral("output_1.txt"), thesis},
      {"download at a linked name",
       output(AiOutputType::text, "text/plain", std::nullopt, server.url(QStringLiteral("/story.txt"))),
       QStringLiteral("output_1.txt"), thesis},
      {"text in a linked job folder", output(AiOutputType::text, "text/plain", QStringLiteral("words")), QString(),
       outside},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a folder holding only the thesis, so a stray file or changed text can
    // only come from that case.
    QDir(outside).removeRecursively();
    testing::writeTextFile(thesis, "the user's thesis");
    const QString jobId = QStringLiteral("l%1").arg(n++);
    const QString link = c.link.isEmpty() ? h.jobFolder(jobId) : h.jobFolder(jobId) + QLatin1Char('/') + c.link;
    // Only the link's parent is created, because the link's own name must still be free. For
    // output_1.png that parent is the job folder; for a linked job folder it is the folder above
    // it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
    ASSERT_TRUE(QFile::link(c.target, link));
    // The job is built by hand and given straight to persist, so the exception itself reaches the
    // test, with its type, rather than an error text stored on a job.
    const GenerationJob job{jobId, GenerationHarness::kProject, QStringLiteral("fake"), std::nullopt, QStringLiteral("h"),
                            GenerationJobStatus::running, 0.0, std::nullopt, h.clock.now(), GenerationPriority::normal};

    const auto error = testing::thrownBy<FileSystemException>([&] { blockingWait(h.outputs->persist(0, job, c.output)); });
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->operation().startsWith(QStringLiteral("Refused to follow a symbolic link")))
        << error->operation().toStdString();
    // Hidden files are listed as well, so a temporary file left behind in the linked folder would
    // be noticed, not just a finished output_1.txt.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList{QStringLiteral("thesis.docx")});
    // The listing alone would miss a write through a linked file name, which changes the thesis
    // without adding a file.
    EXPECT_EQ(contentOf(thesis), "the user's thesis");
  }
}

}  // namespace
}  // namespace zelk
