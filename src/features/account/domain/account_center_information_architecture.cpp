/*
 * Keeps the account tabs in one constant table, which slug lookup and search both read, and builds
 * breadcrumbs from a tab. A route's slug goes through an exact lookup and falls back to the
 * table's first entry, so the order of the table decides the default tab as well as the order of
 * search results.
 */
#include "features/account/domain/account_center_information_architecture.h"

namespace zelk {

const QList<AccountCenterTab>& AccountCenterInformationArchitecture::tabs() {
  static const QList<AccountCenterTab> kTabs{
      {"overview", "Overview", {"authentication", "quick connect", "activity", "summary", "overview"}},
      {"connected_accounts", "Connected Accounts", {"identity", "sign in", "google", "github", "oauth", "email"}},
      {"cloud_storage", "Cloud Storage", {"storage", "quota", "google drive", "onedrive", "dropbox", "backup"}},
      {"ai_providers", "AI Providers", {"openai", "gemini", "models", "ai usage", "gateway"}},
      {"api_keys", "API Keys", {"credentials", "developer tools", "creative tools", "vault", "secrets"}},
      {"team_collaboration", "Team & Collaboration", {"members", "seats", "invitations", "roles", "team"}},
      {"security", "Security", {"sessions", "mfa", "password", "activity log", "protection"}},
      {"backup_sync", "Backup & Sync", {"restore", "folder backup", "synchronization", "data protection"}},
      {"billing", "Billing", {"payment", "plan", "invoices", "credits", "subscription"}},
  };
  return kTabs;
}

std::optional<AccountCenterTab> AccountCenterInformationArchitecture::tabForSlug(const std::optional<QString>& slug) {
  if (!slug || slug->isEmpty()) return std::nullopt;
  for (const AccountCenterTab& tab : tabs()) {
    if (tab.slug == *slug) return tab;
  }
  return std::nullopt;
}

AccountCenterTab AccountCenterInformationArchitecture::resolveTab(const std::optional<QString>& slug) {
  // An absent, empty or unknown slug ends in the fallback, which needs the table to have at least
  // one entry.
  return tabForSlug(slug).value_or(tabs().first());
}

QList<AccountCenterTab> AccountCenterInformationArchitecture::search(const QString& query) {
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) return tabs();
  QList<AccountCenterTab> found;
  for (const AccountCenterTab& tab : tabs()) {
    // The slug is compared as it stands, so slugs in the table have to stay lower case to be
    // found. Keywords count too: "google" finds Connected Accounts and Cloud Storage.
    bool matches = tab.label.toLower().contains(needle) || tab.slug.contains(needle);
    for (const QString& keyword : tab.keywords) matches = matches || keyword.toLower().contains(needle);
    if (matches) found.append(tab);
  }
  return found;
}

QStringList AccountCenterInformationArchitecture::breadcrumbsFor(const AccountCenterTab& tab) {
  return {QStringLiteral("Account & Cloud Center"), tab.label};
}

}  // namespace zelk
