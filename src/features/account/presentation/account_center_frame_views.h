#pragma once
// The views around the account centre's page: the section lists beside or
// above it (left navigation, collapsed rail, top navigation; they only show
// where the user is and never react), the status bar of the wide frame, and
// on the mobile layout the action bar and the provider details sheet.
#include "features/account/domain/account_center_layout.h"
#include "features/connectors/domain/account_cloud_snapshot.h"
#include "features/connectors/domain/provider_connector_entry.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace zelk::account {

enum class SectionListForm { left, collapsedRail, top };

// "Account sections", one entry per section; `active` is a section id.
QWidget* accountSectionList(SectionListForm form, double width, const QString& active, QWidget* parent = nullptr);
QWidget* accountStatusBar(const AccountCloudSnapshot& snapshot, QWidget* parent = nullptr);

struct MobileAction {
  QString icon;
  QString key;
  std::function<void()> tap;
};

// "account-center-mobile-action-<key>" cells of equal width above the
// bottom safe-area space.
QWidget* mobileActionBar(const AccountCenterMobileLayout& layout, const QList<MobileAction>& actions,
                         QWidget* parent = nullptr);

// Covers the mobile page with one connector's details; `close` clears them.
QWidget* providerDetailsSheet(const ProviderConnectorEntry& entry, std::function<void()> close,
                              QWidget* parent = nullptr);
// The eight rows of the sheet as (label, value).
QList<std::pair<QString, QString>> providerDetailRows(const ProviderConnectorEntry& entry);

}  // namespace zelk::account
