#pragma once
// The account centre's nine sections, how a route's tab value picks one and
// how the account search filters them.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

struct AccountCenterTab {
  QString slug;
  QString label;
  QStringList keywords;
  bool operator==(const AccountCenterTab&) const = default;
};

class AccountCenterInformationArchitecture {
 public:
  static const QList<AccountCenterTab>& tabs();
  // Exact, case-sensitive match; no trimming.
  static std::optional<AccountCenterTab> tabForSlug(const std::optional<QString>& slug);
  // Overview when the slug names no tab.
  static AccountCenterTab resolveTab(const std::optional<QString>& slug);
  // Substring match of the trimmed, lower-cased query against label, slug
  // and keywords, in tab order; an empty query keeps every tab.
  static QList<AccountCenterTab> search(const QString& query);
  static QStringList breadcrumbsFor(const AccountCenterTab& tab);
};

}  // namespace zelk
