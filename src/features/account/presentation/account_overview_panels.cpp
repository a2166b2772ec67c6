// The thirteen service panels of the account overview poster, from
// authentication to the security centre, each made again by every build.
#include "features/account/presentation/account_overview_layout.h"
#include "features/account/presentation/account_overview_poster.h"
#include "features/account/presentation/account_poster_parts.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_text.h"

#include <QGridLayout>
#include <QPainter>

namespace zelk::account {

namespace {

using namespace account_poster;

// The round initials box of the authentication panel.
class PosterAvatar final : public QWidget {
 public:
  explicit PosterAvatar(const QString& initials) : m_initials(initials.isEmpty() ? QStringLiteral("?") : initials) {
    setObjectName(QStringLiteral("account-poster-avatar"));
    setAccessibleName(m_initials);
    setFixedSize(104, 104);
  }
  const QString& initials() const { return m_initials; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF circle = QRectF(rect()).adjusted(4, 4, -4, -4);
    for (int ring = 4; ring >= 1; --ring) {
      QColor glow = poster::kStrongFill;
      glow.setAlphaF(0.08 * (5 - ring));
      painter.setPen(QPen(glow, 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(circle.adjusted(-ring, -ring, ring, ring));
    }
    painter.setPen(QPen(kAccent, 2));
    painter.setBrush(kInset);
    painter.drawEllipse(circle);
    paintPosterText(painter, circle, m_initials, textStyle(34, kPrimary, 300), 1, true, Qt::AlignHCenter);
  }

 private:
  QString m_initials;
};

QWidget* topAlignedText(const QString& text) {
  auto* body = new QWidget;
  auto* layout = overviewColumn(body);
  layout->addWidget(new PosterLine(text, secondaryStyle(), 2));
  layout->addStretch(1);
  return body;
}

}  // namespace

QWidget* AccountOverviewPoster::authenticationPanel() {
  const AccountCloudSnapshot& snapshot = m_inputs.snapshot;
  auto* body = new QWidget;
  auto* layout = overviewRow(body);

  auto* profile = new QWidget;
  profile->setFixedWidth(170);
  auto* stack = overviewColumn(profile);
  stack->addSpacing(6);
  stack->addWidget(new PosterAvatar(accountPosterInitials(snapshot.displayName())), 0, Qt::AlignHCenter);
  stack->addSpacing(12);
  auto* name = new PosterLine(snapshot.displayName(), textStyle(15, kPrimary, 600), 1, false, Qt::AlignHCenter);
  name->setObjectName(QStringLiteral("account-poster-display-name"));
  stack->addWidget(name);
  const bool hasEmail = snapshot.email() && !snapshot.email()->trimmed().isEmpty();
  auto* email = new PosterLine(hasEmail ? *snapshot.email() : QStringLiteral("No email on this session"),
                               secondaryStyle(), 1, false, Qt::AlignHCenter);
  email->setObjectName(QStringLiteral("account-poster-email"));
  stack->addWidget(email);
  stack->addSpacing(8);
  auto* pill = overviewFramedBox(10, false);
  pill->setObjectName(QStringLiteral("account-poster-status-pill"));
  auto* pillText = overviewRow(pill);
  pillText->setContentsMargins(10, 3, 10, 3);
  pillText->addWidget(new PosterLine(snapshot.statusLabel(), textStyle(11, kAccent), 1, false, Qt::AlignHCenter));
  stack->addWidget(pill, 0, Qt::AlignHCenter);
  stack->addStretch(1);
  auto* edit = new PosterActionButton(QStringLiteral("Edit Profile"), m_inputs.profile);
  edit->setObjectName(QStringLiteral("account-poster-edit-profile"));
  stack->addWidget(edit);
  layout->addWidget(profile);
  layout->addSpacing(12);

  auto* methods = overviewFramedBox(4, false);
  methods->setObjectName(QStringLiteral("account-poster-sign-in-methods"));
  auto* list = overviewColumn(methods);
  list->setContentsMargins(10, 8, 10, 8);
  list->addWidget(new PosterLine(QStringLiteral("SIGN IN METHODS"), cardTitleStyle()));
  list->addWidget(new PosterLine(QStringLiteral("Manage how you sign in to your account"), secondaryStyle()));
  list->addSpacing(6);
  const QString suffix = QStringLiteral("-sign-in");
  for (const AccountCloudService& service : snapshot.services()) {
    if (service.group != AccountCloudServiceGroup::signIn) continue;
    const QString id = service.id.endsWith(suffix) ? service.id.chopped(suffix.size()) : service.id;
    const AccountRowStatus status = service.state == AccountCloudConnectionState::connected
                                        ? AccountRowStatus::connected
                                        : AccountRowStatus::notConnected;
    list->addWidget(new PosterRow({id, service.label, status, std::nullopt, 28, {}}));
  }
  list->addStretch(1);
  auto* add = new PosterActionButton(QStringLiteral("+ Add Another Method"), m_inputs.profile);
  add->setObjectName(QStringLiteral("account-poster-add-method"));
  list->addWidget(add);
  layout->addWidget(methods, 1);

  return accountPosterCard({QStringLiteral("authentication"),
                            QStringLiteral("account_security"),
                            QStringLiteral("AUTHENTICATION"),
                            QStringLiteral("Manage your account access"),
                            body,
                            std::nullopt,
                            {}});
}

QWidget* AccountOverviewPoster::quickConnectPanel() {
  const AccountCloudSnapshot& snapshot = m_inputs.snapshot;
  const struct {
    const char* id;
    const char* label;
  } tiles[] = {{"google_drive", "Google Drive"},
               {"github", "GitHub"},
               {"discord", "Discord"},
               {"onedrive", "OneDrive"},
               {"dropbox", "Dropbox"},
               {"figma", "Figma"},
               {"openai", "OpenAI"},
               {"gemini", "Gemini"},
               {"notion", "Notion"}};
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  // Narrow gaps and margins leave each tile room for its status word at the
  // posters' smallest text size.
  grid->setSpacing(4);
  int index = 0;
  for (const auto& tile : tiles) {
    const QString id = QString::fromLatin1(tile.id);
    // Drive is the service "google-drive"; OneDrive and Dropbox are services
    // of their own id; the rest are connector grants.
    const AccountRowStatus status =
        id == QLatin1String("google_drive") ? cloudStatusOf(snapshot, QStringLiteral("google-drive"))
        : id == QLatin1String("onedrive") || id == QLatin1String("dropbox") ? cloudStatusOf(snapshot, id)
                                                                            : providerStatusOf(snapshot, id);
    auto* box = overviewFramedBox(5, true);
    box->setObjectName(QStringLiteral("account-poster-tile-") + id);
    box->setAccessibleName(QString::fromLatin1(tile.label) + QStringLiteral(", ") + accountRowStatusWord(status));
    // The mark above the label and the status: beside them, a wordmark left
    // the status word a sliver of the tile's width to shrink into.
    auto* inner = overviewColumn(box, 0);
    inner->setContentsMargins(5, 6, 3, 6);
    inner->addStretch(1);
    inner->addWidget(posterProviderMark(id, QSize(26, 24)), 0, Qt::AlignLeft);
    inner->addSpacing(6);
    inner->addWidget(new PosterLine(QString::fromLatin1(tile.label), textStyle(11)));
    inner->addSpacing(2);
    inner->addWidget(new PosterStatusMark(status));
    inner->addStretch(1);
    grid->addWidget(box, index / 3, index % 3);
    ++index;
  }
  for (int i = 0; i < 3; ++i) {
    grid->setRowStretch(i, 1);
    grid->setColumnStretch(i, 1);
  }
  return accountPosterCard({QStringLiteral("quick-connect"), QStringLiteral("account_link"),
                            QStringLiteral("QUICK CONNECT"),
                            QStringLiteral("Connect your favorite services in one click"), overviewBodyOf(grid),
                            QStringLiteral("Manage All Connections"), goToTab(QStringLiteral("connected_accounts"))});
}

QWidget* AccountOverviewPoster::storageUsagePanel() {
  const AccountCloudSnapshot& snapshot = m_inputs.snapshot;
  auto* layout = overviewColumn();
  auto* total = overviewRow(nullptr, 0);
  total->addWidget(new PosterLine(QStringLiteral("Total  "), secondaryStyle().withSize(11)));
  total->addWidget(new PosterLine(QStringLiteral("Cloud quota not reported"), textStyle(13)), 1);
  total->addWidget(new PosterLine(QStringLiteral("—"), secondaryStyle()));
  layout->addLayout(total);
  layout->addSpacing(6);
  layout->addWidget(new PosterEmptyBar);
  layout->addSpacing(10);
  layout->addWidget(posterUsageRow(QStringLiteral("google_drive"), QStringLiteral("Google Drive"),
                                   cloudStatusOf(snapshot, QStringLiteral("google-drive"))));
  for (const auto& [id, label] : {std::pair{"onedrive", "OneDrive"}, {"dropbox", "Dropbox"}, {"mega", "Mega"}}) {
    layout->addWidget(posterUsageRow(QString::fromLatin1(id), QString::fromLatin1(label),
                                     cloudStatusOf(snapshot, QString::fromLatin1(id))));
  }
  layout->addWidget(
      posterUsageRow(QStringLiteral("local-storage"), QStringLiteral("Local Storage"), AccountRowStatus::local,
                     m_inputs.metrics ? accountPosterBytes(m_inputs.metrics->totalStorageBytes) : QStringLiteral("—")));
  layout->addStretch(1);
  return accountPosterCard({QStringLiteral("storage"), QStringLiteral("account_storage"),
                            QStringLiteral("CLOUD STORAGE USAGE"), std::nullopt, overviewBodyOf(layout),
                            QStringLiteral("Manage Storage"), goToTab(QStringLiteral("cloud_storage"))});
}

QWidget* AccountOverviewPoster::servicesPanel() {
  const AccountCloudSnapshot& snapshot = m_inputs.snapshot;
  auto* layout = overviewColumn();
  const QString unreported = QStringLiteral("Usage not reported");
  layout->addWidget(new PosterRow({QStringLiteral("google_drive"),
                                   QStringLiteral("Google Drive"),
                                   cloudStatusOf(snapshot, QStringLiteral("google-drive")),
                                   unreported,
                                   36,
                                   {}}));
  for (const auto& [id, label] : {std::pair{"onedrive", "OneDrive"}, {"dropbox", "Dropbox"}, {"mega", "Mega"}}) {
    layout->addWidget(new PosterRow({QString::fromLatin1(id),
                                     QString::fromLatin1(label),
                                     cloudStatusOf(snapshot, QString::fromLatin1(id)),
                                     unreported,
                                     36,
                                     {}}));
  }
  layout->addStretch(1);
  return accountPosterCard({QStringLiteral("connected-services"), QStringLiteral("account_cloud"),
                            QStringLiteral("CONNECTED SERVICES"), std::nullopt, overviewBodyOf(layout),
                            QStringLiteral("Manage Cloud Storage"), goToTab(QStringLiteral("cloud_storage"))});
}

QWidget* AccountOverviewPoster::apiProvidersPanel() {
  auto* layout = overviewColumn();
  const struct {
    const char* id;
    const char* label;
    const char* detail;
  } providers[] = {{"openai", "OpenAI", "GPT and image models"},
                   {"gemini", "Gemini", "Google AI models"},
                   {"anthropic", "Claude", "Anthropic models"},
                   {"flux", "FLUX", "Black Forest Labs"},
                   {"openrouter", "OpenRouter", "Multiple models"}};
  for (const auto& provider : providers) {
    layout->addWidget(
        new PosterRow({QString::fromLatin1(provider.id), QString::fromLatin1(provider.label), AccountRowStatus::unknown,
                       QString::fromLatin1(provider.detail), 34, m_inputs.aiProviders}));
  }
  layout->addStretch(1);
  return accountPosterCard({QStringLiteral("api-providers"), QStringLiteral("account_hub"),
                            QStringLiteral("API PROVIDERS"), std::nullopt, overviewBodyOf(layout),
                            QStringLiteral("Manage API Providers"), m_inputs.aiProviders});
}

QWidget* AccountOverviewPoster::providerListPanel(const QString& id, const QString& icon, const QString& title,
                                                  const QString& action,
                                                  const QList<std::pair<QString, QString>>& providers) {
  auto* layout = overviewColumn();
  for (const auto& [provider, label] : providers) {
    layout->addWidget(
        new PosterRow({provider, label, providerStatusOf(m_inputs.snapshot, provider), std::nullopt, 30, {}}));
  }
  layout->addStretch(1);
  const QString tab =
      id == QLatin1String("payment-methods") ? QStringLiteral("billing") : QStringLiteral("connected_accounts");
  return accountPosterCard({id, icon, title, std::nullopt, overviewBodyOf(layout), action, goToTab(tab)});
}

QWidget* AccountOverviewPoster::apiKeysPanel() {
  auto* layout = overviewColumn();
  const std::function<void()> keys = goToTab(QStringLiteral("api_keys"));
  for (const auto& [id, label] : {std::pair{"openai", "OpenAI API Key"},
                                  {"gemini", "Google AI API Key"},
                                  {"github", "GitHub Token"},
                                  {"discord", "Discord Bot Token"}}) {
    layout->addWidget(new PosterRow({QString::fromLatin1(id), QString::fromLatin1(label), AccountRowStatus::unknown,
                                     QStringLiteral("Never shown here"), 34, keys}));
  }
  layout->addStretch(1);
  return accountPosterCard({QStringLiteral("api-keys"), QStringLiteral("account_key"),
                            QStringLiteral("API KEYS MANAGER"), QStringLiteral("Keys stay in the secure vault"),
                            overviewBodyOf(layout), QStringLiteral("View All API Keys"), keys});
}

QWidget* AccountOverviewPoster::teamPanel() {
  auto* layout = overviewColumn();
  layout->addWidget(posterInfoRow(QStringLiteral("account_person"),
                                  m_inputs.snapshot.displayName() + QStringLiteral(" (You)"),
                                  QStringLiteral("This device"), QStringLiteral("Owner")));
  layout->addSpacing(8);
  layout->addWidget(new PosterLine(QStringLiteral("No other members yet."), secondaryStyle()));
  layout->addStretch(1);
  return accountPosterCard({QStringLiteral("team"), QStringLiteral("account_groups"),
                            QStringLiteral("TEAM & COLLABORATION"), QStringLiteral("Work together, build together"),
                            overviewBodyOf(layout), QStringLiteral("Manage Team & Permissions"),
                            goToTab(QStringLiteral("team_collaboration"))});
}

QWidget* AccountOverviewPoster::activityPanel() {
  return accountPosterCard({QStringLiteral("activity"), QStringLiteral("account_history"),
                            QStringLiteral("ACTIVITY LOG"), QStringLiteral("Recent account activity"),
                            topAlignedText(QStringLiteral("No account activity has been recorded.")),
                            QStringLiteral("View All Activity"), goToTab(QStringLiteral("security"))});
}

QWidget* AccountOverviewPoster::backupPanel() {
  const bool syncing =
      m_inputs.snapshot.connectionStateOf(QStringLiteral("cloud-sync")) == AccountCloudConnectionState::connected;
  auto* layout = overviewColumn();
  layout->addWidget(posterInfoRow(QStringLiteral("account_backup"), QStringLiteral("Auto Backup"),
                                  QStringLiteral("Schedule"), QStringLiteral("—")));
  layout->addWidget(posterInfoRow(QStringLiteral("account_calendar"), QStringLiteral("Last Backup"),
                                  QStringLiteral("This project"), QStringLiteral("—")));
  layout->addWidget(posterInfoRow(QStringLiteral("account_sync"), QStringLiteral("Cloud Sync"),
                                  QStringLiteral("Real-time"),
                                  syncing ? QStringLiteral("Active") : QStringLiteral("Not connected")));
  layout->addWidget(posterInfoRow(QStringLiteral("account_merge"), QStringLiteral("Conflict Resolver"),
                                  QStringLiteral("Automatic"), QStringLiteral("—")));
  layout->addStretch(1);
  return accountPosterCard({QStringLiteral("backup"), QStringLiteral("account_cloud_sync"),
                            QStringLiteral("BACKUP & SYNC"), QStringLiteral("Keep your data safe and in sync"),
                            overviewBodyOf(layout), QStringLiteral("Manage Backup & Sync"),
                            goToTab(QStringLiteral("backup_sync"))});
}

QWidget* AccountOverviewPoster::securityPanel() {
  auto* layout = overviewColumn();
  const struct {
    const char* icon;
    const char* title;
    const char* subtitle;
  } facts[] = {{"account_verified_user", "Two-Factor", "Authentication"},
               {"account_lock", "Password", "Last changed"},
               {"account_devices", "Trusted Devices", "Devices"},
               {"account_badge", "Active Sessions", "Sessions"}};
  for (const auto& fact : facts) {
    layout->addWidget(posterInfoRow(QString::fromLatin1(fact.icon), QString::fromLatin1(fact.title),
                                    QString::fromLatin1(fact.subtitle), QStringLiteral("—")));
  }
  layout->addStretch(1);
  return accountPosterCard({QStringLiteral("security"), QStringLiteral("account_security"),
                            QStringLiteral("SECURITY CENTER"), QStringLiteral("Keep your account secure"),
                            overviewBodyOf(layout), QStringLiteral("Open Security Settings"), m_inputs.security});
}

}  // namespace zelk::account
