/*
 * Checks how a session and a set of storage grants turn into the account page's data, and how the
 * profile card validates its text. Table rows go through AccountCloudSnapshot::localOnly, and the
 * eleven service states are flattened into one string, so a row compares them in a single step. A
 * second test pins ids, labels and sentences line by line, then looks services up by id. The last
 * one builds cards from blank and padded text to see which field is refused and what is trimmed.
 */
#include "features/connectors/domain/account_cloud_snapshot.h"
#include "features/connectors/domain/authentication_profile_card.h"
#include "features/connectors/domain/invalid_argument.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using State = AccountCloudConnectionState;

// The state of each of the eleven services, in order, as one letter:
// c connected, l available locally, n not connected.
std::string states(const AccountCloudSnapshot& snapshot) {
  // Appends one letter per service in the snapshot's own order, so a service that moves changes
  // the string just as a changed state does. Any state other than connected or availableLocal
  // reads as n.
  std::string out;
  for (const AccountCloudService& service : snapshot.services()) {
    out += service.state == State::connected ? 'c' : (service.state == State::availableLocal ? 'l' : 'n');
  }
  return out;
}

// Places one to five are the sign-in services, six and seven the local ones, eight to ten cloud
// storage and eleven cloud sync. For the session linked to github, cnncnllnnnn means email and
// GitHub are connected and the two local services are available.
TEST(AccountCloudSnapshot, ServicesFollowTheSessionAndTheStoredGrants) {
  const auto s = [](const char* text) { return QString::fromUtf8(text); };
  // The empty provider id makes this an email sign-in, while github is only a linked provider:
  // both services connect, but the primary identity stays email.
  const AuthSession emailWithGithub(AuthStatus::authenticated, s("Ana"), std::nullopt, {s("github")}, s("u-1"),
                                    s("ana@example.com"));
  // A sign-in through a provider connects that provider and leaves email at n, as the google guest
  // and the github row show. The offline session has no provider either, yet its email service
  // stays n; only the linked microsoft connects. An empty display name falls back to Local user.
  const struct {
    const char* name;
    std::optional<AuthSession> session;
    QSet<QString> grants;
    const char* status;
    const char* displayName;
    std::string states;
    AccountPlan plan;
    SignInMethod primary;
  } cases[] = {
      {"nothing", std::nullopt, {}, "Not signed in", "Local user", "nnnnnllnnnn", AccountPlan::free,
       SignInMethod::email},
      {"signed out", AuthSession::signedOut(), {}, "Not signed in", "Local user", "nnnnnllnnnn", AccountPlan::free,
       SignInMethod::email},
      {"e-mail, linked to github", emailWithGithub, {}, "Connected account", "Ana", "cnncnllnnnn", AccountPlan::pro,
       SignInMethod::email},
      {"guest through google", AuthSession(AuthStatus::guest, s("Guest"), s("google")), {}, "Guest mode", "Guest",
       "ncnnnllnnnn", AccountPlan::pro, SignInMethod::google},
      {"offline, linked to microsoft", AuthSession(AuthStatus::offline, s(""), std::nullopt, {s("microsoft")}), {},
       "Offline mode", "Local user", "nncnnllnnnn", AccountPlan::pro, SignInMethod::email},
      {"github sign-in", AuthSession(AuthStatus::authenticated, s("Bo"), s("github")), {}, "Connected account", "Bo",
       "nnncnllnnnn", AccountPlan::pro, SignInMethod::github},
      {"drive and dropbox grants", std::nullopt, {s("google_drive"), s("dropbox")}, "Not signed in", "Local user",
       "nnnnnllcncn", AccountPlan::free, SignInMethod::email},
      {"a grant under the service id", std::nullopt, {s("google-drive"), s("one_drive")}, "Not signed in",
       "Local user", "nnnnnllnnnn", AccountPlan::free, SignInMethod::email},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Grants use provider ids, which can differ from service ids: google_drive connects the
    // service google-drive, in place eight. The last row passes google-drive and one_drive, which
    // match no provider id, so no storage service connects.
    const AccountCloudSnapshot snapshot = AccountCloudSnapshot::localOnly(c.grants, c.session);
    EXPECT_EQ(snapshot.statusLabel(), QString::fromUtf8(c.status));
    EXPECT_EQ(snapshot.displayName(), QString::fromUtf8(c.displayName));
    EXPECT_EQ(states(snapshot), c.states);
    EXPECT_EQ(snapshot.plan(), c.plan);
    EXPECT_EQ(snapshot.primaryIdentity(), c.primary);
    // The grants come back unchanged, including ids that connected no service.
    EXPECT_EQ(snapshot.connectedProviderIds(), c.grants);
  }
}

TEST(AccountCloudSnapshot, ServicesCarryTheirLabelsAndSentences) {
  const AuthSession google(AuthStatus::authenticated, QStringLiteral("Ana"), QStringLiteral("google"), {},
                           QStringLiteral("u-1"), QStringLiteral("ana@example.com"));
  // A google session and a dropbox grant together give one connected service in each group, so
  // both the connected and the unconnected sentences appear in the list.
  const AccountCloudSnapshot snapshot = AccountCloudSnapshot::localOnly({QStringLiteral("dropbox")}, google);
  QStringList lines;
  for (const AccountCloudService& service : snapshot.services()) {
    lines << service.id + QStringLiteral(" | ") + service.label + QStringLiteral(" | ") + service.description;
  }
  // Joining the lines lets one comparison cover the order, the count and the text of the services.
  EXPECT_EQ(lines.join(u'\n').toStdString(),
            "email-sign-in | Email sign-in | Email sign-in sign-in is not connected.\n"
            "google-sign-in | Google | Identity verified by Google.\n"
            "microsoft-sign-in | Microsoft | Microsoft sign-in is not connected.\n"
            "github-sign-in | GitHub | GitHub sign-in is not connected.\n"
            "apple-sign-in | Apple ID | Apple ID sign-in is not connected.\n"
            "local-project-storage | Local project storage | Project packages can be stored on this device.\n"
            "folder-backup | Folder backup | Backups can be exported to a folder you choose.\n"
            "google-drive | Google Drive | No Google Drive connection is configured.\n"
            "onedrive | OneDrive | No OneDrive connection is configured.\n"
            "dropbox | Dropbox | Dropbox is connected; usage is not reported yet.\n"
            "cloud-sync | Cloud sync | Only local and folder-backed sync are available.");
  EXPECT_EQ(snapshot.email(), QStringLiteral("ana@example.com"));
  EXPECT_EQ(snapshot.connectedSignInServiceId(), QStringLiteral("google-sign-in"));
  // The optional is dereferenced directly; this relies on dropbox being in the list, as the lines
  // above confirm.
  EXPECT_EQ(snapshot.serviceOrNull(QStringLiteral("dropbox"))->group, AccountCloudServiceGroup::cloudStorage);
  EXPECT_EQ(snapshot.serviceOrNull(QStringLiteral("icloud")), std::nullopt);
  // An unknown id gives no service, but its state still reads as notConnected, so callers can ask
  // without checking the id first.
  EXPECT_EQ(snapshot.connectionStateOf(QStringLiteral("icloud")), State::notConnected);
  EXPECT_TRUE(snapshot.isProviderConnected(QStringLiteral("dropbox")));
  // Provider ids are compared with case.
  EXPECT_FALSE(snapshot.isProviderConnected(QStringLiteral("Dropbox")));

  // No provider id, so the sentence names the configured email identity instead of a provider.
  const AuthSession email(AuthStatus::authenticated, QStringLiteral("Ana"));
  EXPECT_EQ(AccountCloudSnapshot::localOnly({}, email).serviceOrNull(QStringLiteral("email-sign-in"))->description,
            QStringLiteral("Identity verified by the configured email identity."));
}

TEST(AuthenticationProfileCard, RefusesBlankFieldsInOrder) {
  // Returns the name of the argument that the constructor refused, or a marker when it threw
  // nothing.
  const auto refused = [](const char* name, const char* email) {
    const auto error = testing::thrownBy<InvalidArgument>([&] {
      AuthenticationProfileCard(QString::fromUtf8(name), QString::fromUtf8(email), AccountPlan::free,
                                SignInMethod::email);
    });
    return error ? error->name() : QStringLiteral("(accepted)");
  };
  // Both fields are blank here, and the name is the one reported, which fixes the order of the
  // checks. The next line shows that a tab counts as blank too.
  EXPECT_EQ(refused(" ", " "), QStringLiteral("displayName"));
  EXPECT_EQ(refused("Ana", "\t"), QStringLiteral("email"));
  EXPECT_EQ(refused("Ana", "ana@example.com"), QStringLiteral("(accepted)"));

  // Padding is removed from accepted values, so the getters return the trimmed text.
  const AuthenticationProfileCard card(QStringLiteral(" Ana "), QStringLiteral(" ana@example.com "), AccountPlan::pro,
                                       SignInMethod::github);
  EXPECT_EQ(card.displayName(), QStringLiteral("Ana"));
  EXPECT_EQ(card.email(), QStringLiteral("ana@example.com"));
  EXPECT_EQ(card.avatarInitials(), QStringLiteral("ZT"));
  EXPECT_EQ(card.signInMethods(),
            (std::vector<SignInMethod>{SignInMethod::email, SignInMethod::google, SignInMethod::github}));
}

}  // namespace
}  // namespace zelk
