#include "core/diagnostics/crash_diagnostics.h"

#include "core/async/worker_pool.h"
#include "core/diagnostics/error_hooks.h"
#include "core/diagnostics/secret_redactor.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"

#include <atomic>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Process-wide, so two crashes in one microsecond still get distinct names.
std::atomic<int> g_crashSequence{0};

}  // namespace

QString CrashDiagnostics::redactSecrets(const QString& text) { return SecretRedactor::redact(text); }

CrashSignature CrashSignature::of(const std::exception_ptr& error) {
  QString text = errorText(error);
  const auto lineBreak = text.indexOf(QLatin1Char('\n'));
  if (lineBreak >= 0) text.truncate(lineBreak);
  return CrashSignature(CrashDiagnostics::redactSecrets(text.trimmed()));
}

Json CrashLogEntry::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["kind"] = kind.toStdString();
  json["message"] = message.toStdString();
  json["signature"] = signature.toStdString();
  json["stack"] = stack.toStdString();
  json["zone"] = zone.toStdString();
  json["occurredAt"] = occurredAt.toStdString();
  return json;
}

std::string CrashLogEntry::toJsonString() const { return toCompactJson(toJson()); }

CrashDiagnostics::CrashDiagnostics(QString crashDirectory, QStringList sensitiveTerms)
    : CrashDiagnostics(std::move(crashDirectory), std::move(sensitiveTerms), SystemClock::instance()) {}

CrashDiagnostics::CrashDiagnostics(QString crashDirectory, QStringList sensitiveTerms, const Clock& clock)
    : m_crashDirectory(std::move(crashDirectory)), m_sensitiveTerms(std::move(sensitiveTerms)), m_clock(&clock) {}

std::function<void()> CrashDiagnostics::attach() {
  // The hooks own the object, so an error reported after its creator let go
  // of it still finds it alive.
  std::shared_ptr<CrashDiagnostics> self = weak_from_this().lock();
  if (!self) throw StateError(QStringLiteral("crash diagnostics must be shared to be attached"));
  ErrorHook previousToolkit = setToolkitErrorHook(
      [self](std::exception_ptr error, const QString& stack) { self->handleToolkitError(error, stack); });
  ErrorHook previousPlatform = setPlatformErrorHook(
      [self](std::exception_ptr error, const QString& stack) { self->handleZoneError(error, stack); });
  return [previousToolkit, previousPlatform] {
    setToolkitErrorHook(previousToolkit);
    setPlatformErrorHook(previousPlatform);
  };
}

void CrashDiagnostics::handleToolkitError(std::exception_ptr error, const QString& stack) {
  capture(error, QStringLiteral("toolkit_error"), stack);
}

void CrashDiagnostics::handleZoneError(std::exception_ptr error, const QString& stack) {
  capture(error, QStringLiteral("zone_error"), stack);
}

QString CrashDiagnostics::redactStoryContent(const QString& text) const {
  QString result = text;
  for (const QString& term : m_sensitiveTerms) {
    if (!term.isEmpty()) result.replace(term, QStringLiteral("[STORY]"), Qt::CaseInsensitive);
  }
  return result;
}

void CrashDiagnostics::capture(const std::exception_ptr& error, const QString& kind, const QString& stack) noexcept {
  try {
    const DateTime now = m_clock->nowUtc();
    const qint64 micros = now.microsecondsSinceEpoch();
    const int sequence = ++g_crashSequence;

    CrashLogEntry entry;
    entry.id = QString::number(micros) + QLatin1Char('-') + QString::number(sequence);
    entry.kind = kind;
    entry.message = redactStoryContent(redactSecrets(errorText(error)));
    entry.signature = redactStoryContent(CrashSignature::of(error).text());
    entry.stack = redactStoryContent(redactSecrets(stack));
    entry.zone = QStringLiteral("root");
    entry.occurredAt = now.toIso8601String();

    QString name = kind;
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    name += QLatin1Char('-') + QString::number(micros) + QLatin1Char('-') + QString::number(sequence) +
            QStringLiteral(".json");
    // Neither hook ends the process: the app goes on after the error. The
    // report is in the file now, where a kill of the process still finds
    // it; its flush, which may wait long on a slow disk, goes to a worker.
    const QStringList changed = fs::createDirectoriesUnflushed(m_crashDirectory);
    const QString file = m_crashDirectory + QLatin1Char('/') + name;
    fs::overwriteRegularFile(file, QByteArray::fromStdString(entry.toJsonString()));
    async::postToWorker([file, changed] {
      try {
        fs::syncWritten(file, changed);
      } catch (...) {
      }
    });
  } catch (...) {
    // Writing a crash file never raises a further error.
  }
}

}  // namespace zelk
