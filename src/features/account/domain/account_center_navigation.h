#pragma once
// The account's sections as the navigation lists show them, and which one a
// tab highlights. The lists only show where the user is.
#include <QList>
#include <QString>

namespace zelk {

struct AccountCenterLeftNavItem {
  QString id;
  QString label;
  QString iconKey;
  bool operator==(const AccountCenterLeftNavItem&) const = default;
};

class AccountCenterNavigation {
 public:
  static const QList<AccountCenterLeftNavItem>& sections();
  // Security and Billing share "security_summary"; no tab gives
  // "activity_log"; an unknown slug gives "authentication".
  static QString activeSectionFor(const QString& tabSlug);
};

}  // namespace zelk
