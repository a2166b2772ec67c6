#pragma once
// The account centre's lists of outside services: connector tiles with their
// brand marks (quick connect, developer tools), the snapshot's services with
// their badges, and the fixed storage usage card. No connector is ever shown
// connected here; a tile's one action configures its OAuth client or, on the
// mobile layout, opens its details.
#include "features/connectors/domain/account_cloud_snapshot.h"
#include "features/connectors/domain/provider_connector_entry.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace zelk {
class ProviderConnectorManifest;
class ProviderIconEntry;
}  // namespace zelk

namespace zelk::account {

using ConnectorAction = std::function<void(const ProviderConnectorEntry&)>;

// 20 high; 20 wide, or 20 × the intrinsic aspect clamped to 0 … 50.
double providerMarkWidth(const ProviderIconEntry& icon);
// The brand mark of a connector for the theme's surface, one image named
// by the icon entry; the cloud glyph without an asset.
QWidget* providerBrandMark(const QString& providerId, QWidget* parent = nullptr);
bool providerMarkShowsCloudGlyph(const QWidget* mark);

// A plain strip that runs its action when clicked, exposed as a button.
class AccountTapArea final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit AccountTapArea(std::function<void()> action, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// "quick-connect-provider-<id>". With `details` the mark and texts are one
// tappable area and there is no button; otherwise "Configure" (OAuth
// connectors) or a disabled "Not available", on its own line above a text
// scale of 1.3.
class ProviderTile final : public QWidget {
  Q_OBJECT

 public:
  ProviderTile(const ProviderConnectorEntry& entry, ConnectorAction configure, ConnectorAction details,
               double textScale, QWidget* parent = nullptr);
  // None with a details action.
  QAbstractButton* actionButton() const { return m_button; }
  QAbstractButton* detailsArea() const { return m_details; }
  QString semanticsLabel() const { return m_label; }
  bool buttonOnOwnLine() const { return m_ownLine; }

 private:
  QAbstractButton* m_button = nullptr;
  QAbstractButton* m_details = nullptr;
  QString m_label;
  bool m_ownLine = false;
};

// The cloud-storage connectors of the manifest, in its order.
QWidget* quickConnectPanel(const ProviderConnectorManifest& manifest, ConnectorAction configure,
                           ConnectorAction details, double textScale);
// The developer connectors; never a details action.
QWidget* developerToolsPanel(const ProviderConnectorManifest& manifest, ConnectorAction configure, double textScale);
QWidget* serviceSummaryList(const QList<AccountCloudService>& services);
// Fixed content; its "Manage storage" button is always disabled.
QWidget* storageUsageCard();

}  // namespace zelk::account
