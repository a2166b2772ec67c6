/*
 * Supplies the fixed list of account sections and maps a tab's slug to the id of the section to
 * highlight. Both tables are built on first use and then only read. They are tied only by matching
 * id strings, which the compiler does not check, so a renamed id has to change in both.
 */
#include "features/account/domain/account_center_navigation.h"

#include <QHash>

namespace zelk {

const QList<AccountCenterLeftNavItem>& AccountCenterNavigation::sections() {
  // Callers get a reference to this one shared list, so the order here is the order they read.
  static const QList<AccountCenterLeftNavItem> kSections = {
      {QStringLiteral("authentication"), QStringLiteral("Authentication"), QStringLiteral("badge")},
      {QStringLiteral("quick_connect"), QStringLiteral("Quick connect"), QStringLiteral("bolt")},
      {QStringLiteral("cloud_storage_usage"), QStringLiteral("Cloud storage usage"), QStringLiteral("cloud")},
      {QStringLiteral("connected_services"), QStringLiteral("Connected services"), QStringLiteral("hub")},
      {QStringLiteral("api_keys_summary"), QStringLiteral("API keys summary"), QStringLiteral("key")},
      {QStringLiteral("team_summary"), QStringLiteral("Team summary"), QStringLiteral("groups")},
      {QStringLiteral("activity_log"), QStringLiteral("Activity log"), QStringLiteral("history")},
      {QStringLiteral("backup_sync_summary"), QStringLiteral("Backup & sync summary"), QStringLiteral("sync")},
      {QStringLiteral("security_summary"), QStringLiteral("Security summary"), QStringLiteral("shield")},
  };
  return kSections;
}

QString AccountCenterNavigation::activeSectionFor(const QString& tabSlug) {
  static const QHash<QString, QString> kActive = {
      {QStringLiteral("overview"), QStringLiteral("authentication")},
      {QStringLiteral("connected_accounts"), QStringLiteral("connected_services")},
      {QStringLiteral("cloud_storage"), QStringLiteral("cloud_storage_usage")},
      {QStringLiteral("ai_providers"), QStringLiteral("quick_connect")},
      {QStringLiteral("api_keys"), QStringLiteral("api_keys_summary")},
      {QStringLiteral("team_collaboration"), QStringLiteral("team_summary")},
      {QStringLiteral("security"), QStringLiteral("security_summary")},
      {QStringLiteral("backup_sync"), QStringLiteral("backup_sync_summary")},
      {QStringLiteral("billing"), QStringLiteral("security_summary")},
  };
  // A tab without an entry gets the fallback silently. Overview maps to the same section, so the
  // result cannot tell it from an unknown slug.
  return kActive.value(tabSlug, QStringLiteral("authentication"));
}

}  // namespace zelk
