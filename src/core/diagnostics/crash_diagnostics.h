#pragma once
// The app's only log: one small JSON file per uncaught error, with secrets
// and configured story text blanked out so the file can go into a bug report.
#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

namespace zelk {

class Clock;

class CrashSignature {
 public:
  explicit CrashSignature(QString text) : m_text(std::move(text)) {}
  // The first line of the error's text, trimmed and with secrets blanked.
  static CrashSignature of(const std::exception_ptr& error);
  const QString& text() const { return m_text; }
  QString toString() const { return QStringLiteral("CrashSignature(") + m_text + QLatin1Char(')'); }
  bool operator==(const CrashSignature&) const = default;

 private:
  QString m_text;
};

struct CrashLogEntry {
  QString id;
  QString kind;
  QString message;
  QString signature;
  QString stack;
  QString zone;
  QString occurredAt;

  Json toJson() const;
  std::string toJsonString() const;
};

// Create it with std::make_shared: the hooks that `attach` installs share
// the object, so it lives as long as they do.
class CrashDiagnostics : public std::enable_shared_from_this<CrashDiagnostics> {
 public:
  CrashDiagnostics(QString crashDirectory, QStringList sensitiveTerms = {});
  // Uses the given clock for crash times; tests pass a fake.
  CrashDiagnostics(QString crashDirectory, QStringList sensitiveTerms, const Clock& clock);

  const QString& crashDirectory() const { return m_crashDirectory; }
  QStringList sensitiveTerms() const { return m_sensitiveTerms; }

  // Takes over both process-wide error hooks; the returned action puts the
  // previous hooks back. Throws StateError when the object is not shared.
  // The clock must outlive the hooks.
  std::function<void()> attach();

  void handleToolkitError(std::exception_ptr error, const QString& stack);
  void handleZoneError(std::exception_ptr error, const QString& stack);

  // Blanks credentials (see SecretRedactor).
  static QString redactSecrets(const QString& text);

 private:
  void capture(const std::exception_ptr& error, const QString& kind, const QString& stack) noexcept;
  QString redactStoryContent(const QString& text) const;

  QString m_crashDirectory;
  QStringList m_sensitiveTerms;
  const Clock* m_clock;
};

}  // namespace zelk
