// The account centre on a 1920 × 1080 window with a month of figures.
//
// BM_AccountCentreTabSwitch: what a tab switch costs: the route opens a new
// account-centre page for the tab, so a new screen is built, laid out and
// painted (the Security tab, then Billing, in turn). Target: under 100 ms.
//
// BM_AccountCentreResize: the Security tab resized from 1500 to 1000 wide,
// across the change from the wide frame to the desktop/tablet layout, laid
// out and painted. Target: under 100 ms. `same_layout_resize_ms` is a
// resize that stays in the wide frame, for comparison.
//
// What scripts/bench-check reads:
// bench-check: BM_AccountCentreTabSwitch real_time < 100
// bench-check: BM_AccountCentreResize real_time < 100
#include "bench_support.h"
#include "core/auth/auth_providers.h"
#include "core/platform/animation_preference.h"
#include "core/security/credential_store.h"
#include "core/security/credential_store_provider.h"
#include "core/state/provider_container.h"
#include "features/account/presentation/account_cloud_center_screen.h"
#include "features/connectors/application/connector_providers.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using zelk::bench::application;

class EmptyVault final : public zelk::CredentialStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
  QCoro::Task<void> write(QString, QString) override { co_return; }
  QCoro::Task<void> remove(QString) override { co_return; }
};

std::unique_ptr<zelk::ProviderContainer> sampleProviders() {
  using namespace zelk;
  return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      initialAuthSessionProvider.overrideWithValue(std::optional<AuthSession>(AuthSession::guest())),
      credentialStoreProvider.overrideWithValue(
          std::static_pointer_cast<CredentialStore>(std::make_shared<EmptyVault>())),
      platformAnimationsDisabledProvider.overrideWith([](Ref) -> QCoro::Task<std::optional<bool>> { co_return true; }),
      accountOperationalMetricsProvider.overrideWith([](Ref) -> QCoro::Task<std::optional<AccountOperationalMetrics>> {
        co_return AccountOperationalMetrics{184'220,
                                            61'045,
                                            3.42,
                                            865'000'000,
                                            {{QStringLiteral("Database"), 48'000'000},
                                             {QStringLiteral("Images"), 312'000'000},
                                             {QStringLiteral("References"), 95'000'000},
                                             {QStringLiteral("Generated media"), 160'000'000},
                                             {QStringLiteral("Backups"), 220'000'000},
                                             {QStringLiteral("Exports"), 21'000'000},
                                             {QStringLiteral("Cache"), 9'000'000}}};
      }),
  });
}

void settle() {
  for (int round = 0; round < 8; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::unique_ptr<zelk::AccountCloudCenterScreen> showCentre(zelk::ProviderContainer& providers, const QString& tab,
                                                           QSize size) {
  auto screen = std::make_unique<zelk::AccountCloudCenterScreen>(providers, tab, zelk::AccountCloudCenterActions{});
  screen->resize(size);
  screen->show();
  QCoreApplication::sendPostedEvents();
  screen->repaint();
  return screen;
}

void BM_AccountCentreTabSwitch(benchmark::State& state) {
  application();
  auto providers = sampleProviders();
  // The providers' figures are ready before the first measured page.
  auto warm = showCentre(*providers, QStringLiteral("security"), QSize(1920, 1080));
  settle();
  warm.reset();
  bool billing = false;
  for (auto _ : state) {
    billing = !billing;
    auto page =
        showCentre(*providers, billing ? QStringLiteral("billing") : QStringLiteral("security"), QSize(1920, 1080));
    state.PauseTiming();
    page.reset();
    settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AccountCentreTabSwitch)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AccountCentreResize(benchmark::State& state) {
  application();
  auto providers = sampleProviders();
  auto screen = showCentre(*providers, QStringLiteral("security"), QSize(1500, 1080));
  settle();
  double sameLayout = 0;
  for (auto _ : state) {
    screen->resize(1000, 1080);
    QCoreApplication::sendPostedEvents();
    screen->repaint();
    state.PauseTiming();
    screen->resize(1500, 1080);
    settle();
    sameLayout += zelk::bench::seconds([&] {
      screen->resize(1600, 1080);
      QCoreApplication::sendPostedEvents();
      screen->repaint();
    });
    screen->resize(1500, 1080);
    settle();
    state.ResumeTiming();
  }
  state.counters["same_layout_resize_ms"] = sameLayout * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AccountCentreResize)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
