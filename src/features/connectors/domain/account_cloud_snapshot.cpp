/*
 * Builds a fixed list of account and cloud services from the sign-in session and the set of
 * connected storage providers, then answers questions from that list. `localOnly` decides every
 * connection state once, while building. The plan and the primary identity are not stored but
 * derived from the first connected sign-in service, so the order in which services are appended is
 * part of the behaviour.
 */
#include "features/connectors/domain/account_cloud_snapshot.h"

namespace zelk {

namespace {

using Group = AccountCloudServiceGroup;
using State = AccountCloudConnectionState;

QString statusLabelOf(const std::optional<AuthSession>& session) {
  if (!session) return QStringLiteral("Not signed in");
  switch (session->status) {
    case AuthStatus::authenticated: return QStringLiteral("Connected account");
    case AuthStatus::guest: return QStringLiteral("Guest mode");
    case AuthStatus::offline: return QStringLiteral("Offline mode");
    // Every remaining status reads the same as having no session at all.
    default: return QStringLiteral("Not signed in");
  }
}

// The provider is looked at before the status, so a session naming "google" or "github" maps to
// that service whatever its status. Any other provider, or none, counts as email, and only when
// authenticated.
std::optional<QString> signedInServiceId(const std::optional<AuthSession>& session) {
  if (!session) return std::nullopt;
  if (session->signInProvider == QStringLiteral("google")) return QStringLiteral("google-sign-in");
  if (session->signInProvider == QStringLiteral("github")) return QStringLiteral("github-sign-in");
  if (session->status == AuthStatus::authenticated) return QStringLiteral("email-sign-in");
  return std::nullopt;
}

}  // namespace

AccountCloudSnapshot AccountCloudSnapshot::localOnly(QSet<QString> connectedProviderIds,
                                                     const std::optional<AuthSession>& session) {
  // Linked providers and the one used to sign in are merged, so either is enough to mark a service
  // as connected.
  QSet<QString> linked;
  if (session) {
    for (const QString& provider : session->linkedProviders) linked.insert(provider);
    if (session->signInProvider) linked.insert(*session->signInProvider);
  }
  const std::optional<QString> signedIn = signedInServiceId(session);

  AccountCloudSnapshot snapshot;
  snapshot.m_statusLabel = statusLabelOf(session);
  // An absent and an empty display name both fall back to the placeholder.
  snapshot.m_displayName = session && session->displayName && !session->displayName->isEmpty()
                               ? *session->displayName
                               : QStringLiteral("Local user");
  if (session) snapshot.m_email = session->email;

  const QString suffix = QStringLiteral("-sign-in");
  const auto signIn = [&](const char* id, const char* label, const char* described) {
    const QString serviceId = QString::fromUtf8(id);
    const QString name = QString::fromUtf8(label);
    // A service is connected if it is the one signed in with, or if its id without the suffix is
    // linked: "github-sign-in" loses 8 characters and leaves "github". An empty `signedIn` equals
    // no id.
    const bool connected = serviceId == signedIn ||
                           (serviceId.endsWith(suffix) && linked.contains(serviceId.chopped(suffix.size())));
    snapshot.m_services.append(
        {serviceId, name, Group::signIn, connected ? State::connected : State::notConnected,
         connected ? QStringLiteral("Identity verified by ") + QString::fromUtf8(described) + u'.'
                   : name + QStringLiteral(" sign-in is not connected.")});
  };
  // The service id and the provider id differ in spelling, as in "google-drive" and
  // "google_drive", so both are passed. Connection is looked up by the provider id.
  const auto storage = [&](const char* id, const char* label, const char* providerId) {
    const QString name = QString::fromUtf8(label);
    const bool connected = connectedProviderIds.contains(QString::fromUtf8(providerId));
    snapshot.m_services.append(
        {QString::fromUtf8(id), name, Group::cloudStorage, connected ? State::connected : State::notConnected,
         connected ? name + QStringLiteral(" is connected; usage is not reported yet.")
                   : QStringLiteral("No ") + name + QStringLiteral(" connection is configured.")});
  };

  // Order matters here: when several sign-in services are connected, the earliest one determines
  // the primary identity. A session linked to both Google and GitHub resolves to Google.
  signIn("email-sign-in", "Email sign-in", "the configured email identity");
  signIn("google-sign-in", "Google", "Google");
  signIn("microsoft-sign-in", "Microsoft", "Microsoft");
  signIn("github-sign-in", "GitHub", "GitHub");
  signIn("apple-sign-in", "Apple ID", "Apple ID");
  snapshot.m_services.append({QStringLiteral("local-project-storage"), QStringLiteral("Local project storage"),
                              Group::localStorage, State::availableLocal,
                              QStringLiteral("Project packages can be stored on this device.")});
  snapshot.m_services.append({QStringLiteral("folder-backup"), QStringLiteral("Folder backup"), Group::localStorage,
                              State::availableLocal,
                              QStringLiteral("Backups can be exported to a folder you choose.")});
  storage("google-drive", "Google Drive", "google_drive");
  storage("onedrive", "OneDrive", "onedrive");
  storage("dropbox", "Dropbox", "dropbox");
  snapshot.m_services.append({QStringLiteral("cloud-sync"), QStringLiteral("Cloud sync"), Group::sync,
                              State::notConnected, QStringLiteral("Only local and folder-backed sync are available.")});
  // Moved only now because the `storage` lambda holds a reference to this set and reads it on each
  // call above.
  snapshot.m_connectedProviderIds = std::move(connectedProviderIds);
  return snapshot;
}

// Returns a copy, so the result stays valid independently of the snapshot.
std::optional<AccountCloudService> AccountCloudSnapshot::serviceOrNull(const QString& id) const {
  for (const AccountCloudService& service : m_services) {
    if (service.id == id) return service;
  }
  return std::nullopt;
}

// An unknown id cannot be told apart from a known service that is not connected; use
// `serviceOrNull` where that matters.
AccountCloudConnectionState AccountCloudSnapshot::connectionStateOf(const QString& id) const {
  const std::optional<AccountCloudService> service = serviceOrNull(id);
  return service ? service->state : State::notConnected;
}

// Storage services are ignored, so a connected Dropbox alone gives no sign-in service.
std::optional<QString> AccountCloudSnapshot::connectedSignInServiceId() const {
  for (const AccountCloudService& service : m_services) {
    if (service.group == Group::signIn && service.state == State::connected) return service.id;
  }
  return std::nullopt;
}

// Any connected sign-in service is enough for `pro`; without a session none is connected and the
// plan is `free`.
AccountPlan AccountCloudSnapshot::plan() const {
  return connectedSignInServiceId() ? AccountPlan::pro : AccountPlan::free;
}

SignInMethod AccountCloudSnapshot::primaryIdentity() const {
  const std::optional<QString> id = connectedSignInServiceId();
  if (id == QStringLiteral("google-sign-in")) return SignInMethod::google;
  if (id == QStringLiteral("github-sign-in")) return SignInMethod::github;
  // Email is also the answer for Microsoft, for Apple and when nothing is connected, so this value
  // alone does not prove an email sign-in.
  return SignInMethod::email;
}

}  // namespace zelk
