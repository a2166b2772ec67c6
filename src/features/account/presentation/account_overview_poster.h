#pragma once
// The account centre's Overview tab as one poster of 1536 × 1024 design
// units: header and search, the nine tabs, thirteen service panels and the
// summary rail. It shows only what it is given and navigates nowhere
// itself: every button runs one of its actions, or nothing.
#include "features/account/domain/account_center_information_architecture.h"
#include "features/connectors/domain/account_cloud_snapshot.h"
#include "features/connectors/domain/account_operational_metrics.h"

#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace zelk {
class PosterCanvas;
class PosterStack;
}  // namespace zelk

namespace zelk::account {

class PosterDonutChart;
class PosterUsageBarsChart;
class PosterLine;

// Why the poster has no figures to show: they are still on their way, they
// could not be read, or there are none to read (no project open).
enum class PosterFiguresPhase { settled, loading, failed };

struct AccountOverviewPosterInputs {
  AccountCloudSnapshot snapshot;
  // None while loading or failed without earlier figures, or without a project.
  std::optional<AccountOperationalMetrics> metrics;
  AccountCenterTab activeTab;
  std::function<void(const AccountCenterTab&)> selectTab;
  // See profileActionFor.
  std::function<void()> profile;
  std::function<void()> search;
  std::function<void()> backup;
  std::function<void()> security;
  std::function<void()> aiProviders;
  std::function<void()> settings;
  std::function<void()> marketplace;
  // Read only while `metrics` is none.
  PosterFiguresPhase figuresPhase = PosterFiguresPhase::settled;
};

class AccountOverviewPoster final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDesignWidth = 1536;
  static constexpr double kDesignHeight = 1024;
  static constexpr double kMinimumStretch = 1.2;

  struct Placement {
    const char* view;
    QRectF design;
  };
  // The sixteen views in design units; each is keyed "account-poster-view-<view>".
  static const std::array<Placement, 16>& placements();

  // Linking another sign-in method is offered only while e-mail sign-in is
  // not connected.
  static std::function<void()> profileActionFor(const AccountCloudSnapshot& snapshot,
                                                std::function<void()> addSignInMethod);

  // `bounded` false shows the design size, as inside a scroll area.
  explicit AccountOverviewPoster(AccountOverviewPosterInputs inputs, bool bounded = true, QWidget* parent = nullptr);
  // A new build: the panels are made again from the inputs, the charts of
  // the rail only repaint when their figures differ.
  void setInputs(AccountOverviewPosterInputs inputs);

  PosterCanvas* canvas() const { return m_canvas; }
  PosterStack* stack() const { return m_stack; }
  PosterUsageBarsChart* usageBars() const { return m_bars; }
  PosterDonutChart* donut() const { return m_donut; }

 private:
  void build();
  void applyMetrics();
  // What a panel says without figures: `noProject`, `loading`, or that they
  // could not be read.
  QString figuresMissingText(const QString& noProject, const QString& loading) const;
  std::function<void()> goToTab(const QString& slug) const;
  QWidget* header();
  QWidget* tabRow();
  QWidget* authenticationPanel();
  QWidget* quickConnectPanel();
  QWidget* storageUsagePanel();
  QWidget* servicesPanel();
  QWidget* apiProvidersPanel();
  QWidget* providerListPanel(const QString& id, const QString& icon, const QString& title, const QString& action,
                             const QList<std::pair<QString, QString>>& providers);
  QWidget* apiKeysPanel();
  QWidget* teamPanel();
  QWidget* activityPanel();
  QWidget* backupPanel();
  QWidget* securityPanel();
  QWidget* buildRail();
  QWidget* quickActions();

  AccountOverviewPosterInputs m_inputs;
  PosterStack* m_stack;
  PosterCanvas* m_canvas;
  std::array<QWidget*, 15> m_slots{};
  QWidget* m_quickActionsSlot = nullptr;
  QWidget* m_planActionSlot = nullptr;
  QWidget* m_usageMessageView = nullptr;
  PosterLine* m_usageMessage = nullptr;
  PosterUsageBarsChart* m_bars = nullptr;
  PosterLine* m_totalUsage = nullptr;
  PosterLine* m_estimatedCost = nullptr;
  PosterDonutChart* m_donut = nullptr;
  QWidget* m_legendSlot = nullptr;
};

}  // namespace zelk::account
