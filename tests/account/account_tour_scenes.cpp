// The account overview poster for a guest without figures and for a
// signed-in account with a month of usage and seven storage categories, at
// its design size, on a smaller window and on one wide enough to stretch it.
#include "features/account/presentation/account_overview_poster.h"
#include "support/tour/tour_scenes.h"

#include <QBoxLayout>

namespace zelk::testing {
namespace {

using account::AccountOverviewPoster;
using account::AccountOverviewPosterInputs;

struct AccountPosterTour : TourFixture {};

AccountOverviewPosterInputs posterTourInputs(bool signedIn) {
  AccountOverviewPosterInputs inputs;
  if (signedIn) {
    const AuthSession session(AuthStatus::authenticated, QStringLiteral("Rani Wulandari"), QStringLiteral("github"),
                              {QStringLiteral("google")}, QStringLiteral("u-7"), QStringLiteral("rani@example.com"));
    inputs.snapshot =
        AccountCloudSnapshot::localOnly({QStringLiteral("github"), QStringLiteral("google_drive")}, session);
    inputs.metrics = AccountOperationalMetrics{184'220,
                                               61'045,
                                               3.42,
                                               0,
                                               {{QStringLiteral("Database"), 48'000'000},
                                                {QStringLiteral("Images"), 312'000'000},
                                                {QStringLiteral("References"), 95'000'000},
                                                {QStringLiteral("Generated media"), 160'000'000},
                                                {QStringLiteral("Backups"), 220'000'000},
                                                {QStringLiteral("Exports"), 21'000'000},
                                                {QStringLiteral("Cache"), 9'000'000}}};
    for (const auto& entry : inputs.metrics->storageBytesByCategory) inputs.metrics->totalStorageBytes += entry.second;
  } else {
    inputs.snapshot = AccountCloudSnapshot::localOnly({}, AuthSession::guest());
  }
  inputs.activeTab = AccountCenterInformationArchitecture::resolveTab(QStringLiteral("overview"));
  const auto nothing = [] {};
  inputs.selectTab = [](const AccountCenterTab&) {};
  inputs.profile = account::AccountOverviewPoster::profileActionFor(inputs.snapshot, nothing);
  inputs.search = inputs.backup = inputs.security = inputs.aiProviders = inputs.settings = inputs.marketplace = nothing;
  return inputs;
}

std::vector<TourScene> accountPosterScenes(AccountPosterTour&) {
  std::vector<TourScene> scenes;
  for (const bool signedIn : {false, true}) {
    for (const QSize size : {QSize(1536, 1024), QSize(1280, 800), QSize(2150, 1024)}) {
      const QString name = QStringLiteral("account-poster-%1-%2x%3")
                               .arg(signedIn ? QStringLiteral("signed-in") : QStringLiteral("guest"))
                               .arg(size.width())
                               .arg(size.height());
      scenes.push_back({name, [signedIn, size]() -> QWidget* {
                          auto* frame = new QWidget;
                          frame->setFixedSize(size);
                          auto* layout = new QVBoxLayout(frame);
                          layout->setContentsMargins(0, 0, 0, 0);
                          auto* poster = new AccountOverviewPoster(posterTourInputs(signedIn));
                          poster->setObjectName(QStringLiteral("account-center-overview-poster"));
                          layout->addWidget(poster);
                          return frame;
                        }});
    }
  }
  return scenes;
}

const TourScenes<AccountPosterTour> kAccountPosterScenes("account_poster", accountPosterScenes);

}  // namespace
}  // namespace zelk::testing
