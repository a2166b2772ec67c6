#pragma once
// The four HTTP providers as a runtime builds them, over the app's Qt client,
// an in-memory credential store and fake timers, for tests against the
// loopback provider fakes.
#include "core/async/launch.h"
#include "core/auth/account_http_client.h"
#include "core/diagnostics/ai_error_text.h"
#include "features/ai/data/default_ai_providers.h"
#include "features/ai/domain/ai_provider_registry.h"
#include "support/ai/fake_ai_servers.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/async/wait_until.h"
#include "support/in_memory_credential_store.h"

#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTimer>

#include <set>

#include <gtest/gtest.h>

namespace zelk::testing {

// A task run in the background, its outcome kept as the stored error text.
struct BackgroundGeneration {
  bool done = false;
  std::optional<AiGenerationResult> result;
  QString error;
};

inline QCoro::Task<void> generateInto(AiProvider& provider, AiGenerationRequest request,
                                      std::shared_ptr<BackgroundGeneration> into) {
  try {
    into->result = co_await provider.generate(std::move(request));
  } catch (...) {
    into->error = aiErrorText(std::current_exception());
  }
  into->done = true;
}

// Fake timers that know when a provider sleeps between polls, so that a test
// moves time on only then and a poll count does not depend on how long the
// loopback exchanges take.
class PollingTimers final : public TimerSource {
 public:
  explicit PollingTimers(std::chrono::milliseconds pollInterval) : m_pollInterval(pollInterval) {}

  TimerId startSingleShot(std::chrono::milliseconds delay, std::function<void()> callback) override {
    auto id = std::make_shared<TimerId>(0);
    const auto fire = [this, id, callback = std::move(callback)] {
      m_sleeps.erase(*id);
      callback();
    };
    *id = m_fake.startSingleShot(delay, fire);
    if (delay == m_pollInterval) m_sleeps.insert(*id);
    return *id;
  }
  void cancel(TimerId id) override {
    m_sleeps.erase(id);
    m_fake.cancel(id);
  }
  void advance(std::chrono::milliseconds duration) { m_fake.advance(duration); }
  // Ends the pending sleeps, when there are any.
  void advancePolls() {
    if (!m_sleeps.empty()) m_fake.advance(m_pollInterval);
  }
  std::chrono::milliseconds pollInterval() const { return m_pollInterval; }

 private:
  std::chrono::milliseconds m_pollInterval;
  FakeTimerSource m_fake;
  std::set<TimerId> m_sleeps;
};

struct ProviderRig {
  ProviderRig() {
    timing.pollInterval = timers.pollInterval();
    // Only the loopback fakes are ever spoken to.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  }

  // Reads the settings now, as a runtime does when it builds its providers.
  AiProviderRegistry& registry() {
    const AiProviderSettings settings = blockingWait(AiProviderSettings::read(store));
    m_registries.push_back(std::make_unique<AiProviderRegistry>(createDefaultAiProviders(
        settings, {store, http, &timers, downloadFolder(), timing, limits})));
    return *m_registries.back();
  }
  AiProvider& provider(const QString& id) { return registry().require(id); }
  QString downloadFolder() const { return downloads.path() + QStringLiteral("/private"); }

  // Runs the task; with `polling`, every sleep between polls ends at the
  // next turn of the event loop, fake time moving on by the interval.
  template <typename T>
  T run(QCoro::Task<T> task, bool polling = false) {
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [this] { timers.advancePolls(); });
    if (polling) ticker.start(0);
    return blockingWait(std::move(task));
  }

  // Runs the event loop, ending sleeps as `run` does, until `done` holds.
  bool pollUntil(const std::function<bool()>& done) {
    return waitUntil([&] {
      timers.advancePolls();
      return done();
    });
  }

  // The stored text of the task's failure, or "<no failure>".
  template <typename T>
  QString failure(QCoro::Task<T> task, bool polling = false) {
    try {
      run(std::move(task), polling);
    } catch (...) {
      return aiErrorText(std::current_exception());
    }
    return QStringLiteral("<no failure>");
  }

  std::shared_ptr<BackgroundGeneration> start(AiProvider& provider, AiGenerationRequest request) {
    auto into = std::make_shared<BackgroundGeneration>();
    async::launch(generateInto(provider, std::move(request), into));
    return into;
  }

  std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
  std::shared_ptr<QtAccountHttpClient> http = std::make_shared<QtAccountHttpClient>();
  PollingTimers timers{std::chrono::milliseconds(50)};
  QTemporaryDir downloads;
  ComfyUiTiming timing;
  ProviderTimeLimits limits;

 private:
  // Earlier registries stay alive: a test may still hold their providers.
  std::vector<std::unique_ptr<AiProviderRegistry>> m_registries;
};

inline AiGenerationRequest aiRequest(PromptTarget target, std::optional<QString> model = std::nullopt,
                                     QString id = QStringLiteral("job-1")) {
  return {std::move(id), QStringLiteral("a lighthouse at dusk"), target, std::nullopt, std::move(model), {}};
}

}  // namespace zelk::testing
