/*
 * Spreads each grant over separate credential-store entries and keeps an index of connection ids,
 * through which the readers find them. `write` stores the entries first and the index last.
 * `connectedProviderIds` goes the other way, from the index through `connectionIds` to each
 * connection's provider entry. Ids are trimmed on the way in, so index and key prefix agree.
 */
#include "features/connectors/application/oauth_token_grant_store.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "core/security/credential_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelk {

namespace {

// A set has no fixed iteration order; sorting gives the same scopes the same stored text every
// time.
QString sortedJoined(QStringList values) {
  std::sort(values.begin(), values.end());
  return values.join(u' ');
}

// A JSON array of texts: connection ids may hold spaces.
QString indexText(QStringList ids) {
  std::sort(ids.begin(), ids.end());
  Json array = Json::array();
  for (const QString& id : ids) array.push_back(id.toStdString());
  return QString::fromStdString(toCompactJson(array));
}

// The index's ids, or none when it is not a JSON array (the space-joined
// form of earlier versions).
std::optional<QStringList> idsOfJsonIndex(const QString& index) {
  Json json;
  try {
    json = parseJson(index.toUtf8());
  } catch (const FormatException&) {
    return std::nullopt;
  }
  // Some space-joined indexes are valid JSON by accident: a single id "123" parses as a number.
  // Anything but an array therefore goes back to the caller to be split.
  if (!json.is_array()) return std::nullopt;
  QStringList ids;
  for (const Json& item : json) {
    // Items that are not texts are skipped, so one bad item does not lose the other ids.
    if (item.is_string()) ids.append(QString::fromStdString(item.get<std::string>()));
  }
  return ids;
}

}  // namespace

OAuthTokenGrantStore::OAuthTokenGrantStore(std::shared_ptr<CredentialStore> store) : m_store(std::move(store)) {}

QString OAuthTokenGrantStore::prefixFor(const QString& connectionId) {
  return QStringLiteral("oauth.grant.") + connectionId.trimmed();
}

// Since the index comes last, a new connection whose write fails part-way is never listed. For a
// connection already in the index, such a failure leaves new entries beside old ones under a
// listed id.
QCoro::Task<void> OAuthTokenGrantStore::write(OAuthTokenGrant grant) {
  const QString connectionId = grant.connectionId.trimmed();
  const QString prefix = prefixFor(connectionId);
  co_await m_store->write(prefix + QStringLiteral(".provider_id"), grant.providerId);
  co_await m_store->write(prefix + QStringLiteral(".access_token"), grant.accessToken);
  co_await m_store->write(prefix + QStringLiteral(".refresh_token"), grant.refreshToken);
  co_await m_store->write(prefix + QStringLiteral(".expires_at"), grant.expiresAt.toUtc().toIso8601String());
  co_await m_store->write(prefix + QStringLiteral(".supports_refresh"), QStringLiteral("true"));
  // Named: g++ 12 destroys a temporary inside a co_await twice.
  const QString scopes = sortedJoined(QStringList(grant.scopes.cbegin(), grant.scopes.cend()));
  co_await m_store->write(prefix + QStringLiteral(".scopes"), scopes);
  co_await m_store->write(prefix + QStringLiteral(".generation"), QStringLiteral("1"));

  // The index is read, extended and written back across suspensions, so two overlapping writes of
  // new connections could each miss the other's id. Callers need to run them one after another.
  QStringList ids = co_await connectionIds();
  if (ids.contains(connectionId)) co_return;
  ids.append(connectionId);
  co_await m_store->write(kIndexKey, indexText(ids));
}

QCoro::Task<QStringList> OAuthTokenGrantStore::connectionIds() {
  const std::optional<QString> index = co_await m_store->read(kIndexKey);
  QStringList ids;
  if (!index || index->trimmed().isEmpty()) co_return ids;
  const QStringList stored = idsOfJsonIndex(*index).value_or(index->split(u' '));
  for (const QString& id : stored) {
    // Drops the empty pieces that doubled spaces leave in the old form, and repeated ids, keeping
    // the first of each in stored order.
    if (!id.isEmpty() && !ids.contains(id)) ids.append(id);
  }
  co_return ids;
}

QCoro::Task<QSet<QString>> OAuthTokenGrantStore::connectedProviderIds() {
  QSet<QString> providers;
  const QStringList ids = co_await connectionIds();
  for (const QString& id : ids) {
    const std::optional<QString> provider = co_await m_store->read(prefixFor(id) + QStringLiteral(".provider_id"));
    // An indexed connection without a provider entry is passed over, and several connections of
    // one provider yield a single id.
    if (provider && !provider->isEmpty()) providers.insert(*provider);
  }
  co_return providers;
}

}  // namespace zelk
