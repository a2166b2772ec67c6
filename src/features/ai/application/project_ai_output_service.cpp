#include "features/ai/application/project_ai_output_service.h"

#include "core/async/worker.h"
#include "core/auth/account_http_client.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// No download of an output waits for ever.
constexpr std::chrono::milliseconds kRemoteDownloadLimit = std::chrono::minutes(10);

}  // namespace

ProjectAiOutputService::ProjectAiOutputService(ProjectPackage package, const Clock& clock)
    : m_package(std::move(package)), m_clock(&clock), m_client(std::make_shared<QtAccountHttpClient>()) {}

ProjectAiOutputService::~ProjectAiOutputService() = default;

void ProjectAiOutputService::dispose() { m_client.reset(); }

QString ProjectAiOutputService::extensionFor(const AiGeneratedOutput& output) {
  if (output.mimeType == QLatin1String("image/jpeg")) return QStringLiteral("jpg");
  if (output.mimeType == QLatin1String("image/webp")) return QStringLiteral("webp");
  if (output.mimeType == QLatin1String("image/png")) return QStringLiteral("png");
  switch (output.type) {
    case AiOutputType::text: return QStringLiteral("txt");
    case AiOutputType::image: return QStringLiteral("png");
    case AiOutputType::video: return QStringLiteral("mp4");
    case AiOutputType::audio: return QStringLiteral("wav");
  }
  return QStringLiteral("bin");
}

QCoro::Task<SavedGenerationOutput> ProjectAiOutputService::persist(int position, GenerationJob job,
                                                                   AiGeneratedOutput output) {
  if (job.projectId != m_package.projectId()) {
    throw StateError(QStringLiteral("AI job %1 belongs to %2, not %3.")
                         .arg(job.jobId, job.projectId, m_package.projectId()));
  }
  // The outputs of one job share its folder and the metadata's temporary
  // name: they are stored one after another, in the order of the calls,
  // so the metadata ends as the last call's. The turn is taken here, at the
  // call; the entry goes with the last output queued on it.
  const QString jobId = job.jobId;
  // Named, not a temporary inside the co_await: the compiler destroys such a
  // closure twice.
  auto turn = m_jobTurns.run(jobId, [this, position, job = std::move(job), output = std::move(output)] {
    return store(position, job, output);
  });
  co_return co_await std::move(turn);
}

QCoro::Task<SavedGenerationOutput> ProjectAiOutputService::store(int position, GenerationJob job,
                                                                 AiGeneratedOutput output) {
  const QString relativeFolder = QStringLiteral("assets/ai/generations/") + job.jobId;
  const QString root = m_package.root();
  // An id that climbs out of the package, and a link on the way or at an
  // output's name, are refused by the writes themselves.
  const QString folder = paths::join(root, relativeFolder);
  const QString fileName = QStringLiteral("output_%1.%2").arg(position + 1).arg(extensionFor(output));
  const QString target = folder + QLatin1Char('/') + fileName;
  // Every write here flushes: each runs on a worker, which is handed only
  // paths and bytes.
  const auto makeFolder = [root, folder] { fs::createFoldersInside(root, folder); };
  co_await async::runOnWorker(makeFolder);

  if (output.localPath) {
    const bool inPackage = !QDir::isAbsolutePath(*output.localPath);
    const QString source = inPackage ? paths::resolveInside(root, *output.localPath) : *output.localPath;
    const bool temporary = output.temporaryFile;
    const auto copy = [root, source, target, inPackage, temporary] {
      fs::copyFileInside(root, source, target);
      // A provider's own download lies in its folder; one it left in the
      // package goes without following a link there.
      if (temporary && inPackage) fs::removeFileInsideQuietly(paths::canonicalize(root), source);
      if (temporary && !inPackage) fs::removeFileQuietly(source);
    };
    co_await async::runOnWorker(copy);
  } else if (output.remoteUrl) {
    const QUrl url(*output.remoteUrl);
    // An address from a provider's reply could otherwise name a local file,
    // which would be copied in and carried out by a later export.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
      throw StateError(QStringLiteral("Remote output address must be http or https."));
    }
    if (!m_client) throw StateError(QStringLiteral("The output store has been disposed."));
    const std::shared_ptr<QtAccountHttpClient> client = m_client;
    HttpRequest request{QByteArrayLiteral("GET"), url, {}, {}, kRemoteDownloadLimit};
    HttpResponse response;
    try {
      response = co_await client->download(request, target, kMaxGenerationOutputBytes, root);
    } catch (const HttpTimeoutException&) {
      throw TimeoutException(QStringLiteral("Remote output download exceeded 0:10:00.000000."));
    }
    if (response.status < 200 || response.status > 299) {
      throw StateError(QStringLiteral("Remote output download failed with HTTP %1.").arg(response.status));
    }
  } else if (output.text) {
    const auto write = [root, target, bytes = output.text->toUtf8()] { fs::writeFileInside(root, target, bytes); };
    co_await async::runOnWorker(write);
  } else {
    throw StateError(QStringLiteral("Provider output has no local path, remote URL, or text."));
  }

  Json metadata = Json::object();
  metadata["jobId"] = toStd(job.jobId);
  metadata["provider"] = toStd(job.providerId);
  metadata["model"] = job.model ? Json(toStd(*job.model)) : Json(nullptr);
  metadata["promptHistoryId"] = toStd(job.promptHistoryId);
  metadata["outputIndex"] = position;
  metadata["outputType"] = toStd(toText(output.type));
  metadata["mimeType"] = toStd(output.mimeType);
  metadata["createdAt"] = toStd(m_clock->now().toLocal().toIso8601String());
  // Rewritten for each output of the job: replaced whole, never torn.
  const auto describe = [root, file = folder + QStringLiteral("/metadata.json"),
                         bytes = QByteArray::fromStdString(toCompactJson(metadata))] {
    fs::replaceFileAtomicallyInside(root, file, bytes);
  };
  co_await async::runOnWorker(describe);

  co_return SavedGenerationOutput{QStringLiteral("%1-%2").arg(job.jobId).arg(position), job.jobId,
                                  toText(output.type), relativeFolder + QLatin1Char('/') + fileName,
                                  output.mimeType};
}

}  // namespace zelk
