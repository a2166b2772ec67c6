#include "core/platform/animation_preference.h"

#include <chrono>

namespace zelk {

QCoro::Task<std::optional<bool>> readPlatformAnimationsDisabled(ProcessRunner& runner) {
  QString program = QStringLiteral("gsettings");
  QStringList arguments{QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("enable-animations")};
  const ProcessResult result = co_await runner.run(std::move(program), std::move(arguments));
  if (!result.started || result.exitCode != 0) co_return std::nullopt;
  const QByteArray answer = result.standardOutput.trimmed();
  std::optional<bool> disabled;
  if (answer == QByteArrayLiteral("false")) disabled = true;
  if (answer == QByteArrayLiteral("true")) disabled = false;
  co_return disabled;
}

QCoro::Task<std::optional<bool>> loadPlatformAnimationsDisabled(Ref) {
  // A desktop whose settings daemon does not answer must not keep the
  // question open for long; the answer only decides whether things move.
  const std::unique_ptr<ProcessRunner> runner = ProcessRunner::systemWithTimeLimit(std::chrono::seconds(2));
  const std::optional<bool> answer = co_await readPlatformAnimationsDisabled(*runner);
  co_return answer;
}

bool animationsDisabled(const AsyncValue<std::optional<bool>>& answer) {
  return answer.hasValue() && answer.valueOrNull()->value_or(false);
}

}  // namespace zelk
