#include "features/account/presentation/account_overview_poster.h"

#include "design_system/zelk_icons.h"
#include "features/account/domain/account_center_formatting.h"
#include "features/account/presentation/account_poster_charts.h"
#include "features/account/presentation/account_poster_parts.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_text.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGridLayout>
#include <QPainter>
#include <QStackedLayout>

#include <algorithm>
#include <cmath>

namespace zelk::account {

namespace {

using namespace account_poster;
using Format = AccountCenterLocalizationFormatting;

QVBoxLayout* column(QWidget* owner = nullptr, int spacing = 0) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QHBoxLayout* row(QWidget* owner = nullptr, int spacing = 0) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// A placed view whose content each build replaces. The old content leaves
// the tree at once (a search must not find it) but is deleted later: the
// build may run inside one of its own click handlers.
QWidget* slotView(const QString& key) {
  auto* slot = new QWidget;
  slot->setObjectName(key);
  column(slot);
  return slot;
}

void fill(QWidget* slot, QWidget* content) {
  QLayout* layout = slot->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->setParent(nullptr);
      old->deleteLater();
    }
    delete item;
  }
  layout->addWidget(content);
}

QWidget* bodyOf(QLayout* layout) {
  auto* body = new QWidget;
  body->setLayout(layout);
  return body;
}

// The search box of the header.
class PosterSearchBox final : public PosterTapArea {
 public:
  explicit PosterSearchBox(std::function<void()> search) : PosterTapArea(std::move(search)) {
    setObjectName(QStringLiteral("account-poster-search"));
    setAccessibleName(QStringLiteral("Search anything..."));
    setFixedSize(226, 32);
    auto* layout = row(this, 8);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(new PosterGlyph(QStringLiteral("account_search"), 16, kSecondary));
    layout->addWidget(new PosterLine(QStringLiteral("Search anything..."), textStyle(11.5, kSecondary)), 1);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QPen(kOutline, 1));
      painter.setBrush(kInset);
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    PosterTapArea::paintEvent(event);
  }
};

// A button that shows a glyph and never reacts.
class PosterInertIconButton final : public QAbstractButton {
 public:
  PosterInertIconButton(const QString& icon, const QString& tip) : m_icon(icon) {
    setToolTip(tip);
    setAccessibleName(tip);
    setFixedSize(32, 32);
    setEnabled(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double scale = std::max(1.0, std::sqrt(std::abs(painter.worldTransform().determinant())));
    const QPixmap glyph = ZelkIcons::pixmap(m_icon, 20, kDisabled, paintPixelRatio(painter) * scale);
    painter.drawPixmap(QRectF(6, 6, 20, 20), glyph, QRectF(QPointF(0, 0), QSizeF(glyph.size())));
  }

 private:
  QString m_icon;
};

class PosterTab final : public PosterTapArea {
 public:
  PosterTab(const AccountCenterTab& tab, bool active, std::function<void()> select)
      : PosterTapArea(std::move(select)), m_active(active) {
    setObjectName(QStringLiteral("account-poster-tab-") + tab.slug);
    setAccessibleName(tab.label);
    setProperty("selected", active);
    auto* layout = column(this);
    layout->addStretch(1);
    m_label = new PosterLine(tab.label, textStyle(11.5, active ? kAccent : kSecondary), 1, true, Qt::AlignHCenter);
    layout->addWidget(m_label);
    layout->addSpacing(6);
    layout->addSpacing(2);
  }
  QColor labelColor() const { return m_label->color(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    PosterTapArea::paintEvent(event);
    if (!m_active) return;
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 2, width(), 2), kAccent);
  }

 private:
  bool m_active;
  PosterLine* m_label;
};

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

// A framed box: the thin border of the poster, optional inset fill.
PosterCell* framedBox(double radius, bool inset) {
  auto* box = new PosterCell(nullptr, radius);
  box->setFill(inset ? kInset : QColor(Qt::transparent));
  return box;
}

QWidget* topAlignedText(const QString& text) {
  auto* body = new QWidget;
  auto* layout = column(body);
  layout->addWidget(new PosterLine(text, secondaryStyle(), 2));
  layout->addStretch(1);
  return body;
}

}  // namespace

const std::array<AccountOverviewPoster::Placement, 16>& AccountOverviewPoster::placements() {
  static const std::array<Placement, 16> kPlacements = {{
      {"header", {24, 10, 1136, 50}},
      {"tabs", {24, 64, 1136, 30}},
      {"authentication", {18, 104, 455, 352}},
      {"quick-connect", {485, 104, 336, 352}},
      {"storage", {833, 104, 325, 352}},
      {"connected-services", {18, 466, 240, 264}},
      {"api-providers", {270, 466, 226, 264}},
      {"developer-tools", {508, 466, 214, 264}},
      {"creative-tools", {734, 466, 206, 264}},
      {"payment-methods", {952, 466, 206, 264}},
      {"api-keys", {18, 742, 226, 262}},
      {"team", {256, 742, 214, 262}},
      {"activity", {482, 742, 226, 262}},
      {"backup", {720, 742, 214, 262}},
      {"security", {946, 742, 212, 262}},
      {"rail", {1170, 10, 356, 994}},
  }};
  return kPlacements;
}

std::function<void()> AccountOverviewPoster::profileActionFor(const AccountCloudSnapshot& snapshot,
                                                              std::function<void()> addSignInMethod) {
  if (snapshot.connectionStateOf(QStringLiteral("email-sign-in")) == AccountCloudConnectionState::connected) {
    return {};
  }
  return addSignInMethod;
}

AccountOverviewPoster::AccountOverviewPoster(AccountOverviewPosterInputs inputs, bool bounded, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)) {
  m_stack = new PosterStack(QSizeF(kDesignWidth, kDesignHeight));
  const auto& places = placements();
  for (std::size_t i = 0; i < places.size(); ++i) {
    const QString key = QStringLiteral("account-poster-view-") + QLatin1String(places[i].view);
    QWidget* view = i < m_slots.size() ? (m_slots[i] = slotView(key)) : buildRail();
    if (i == m_slots.size()) view->setObjectName(key);
    // The rule every poster places its views by: left and width follow the stretch.
    m_stack->place(view, places[i].design);
  }
  m_canvas = new PosterCanvas(m_stack, bounded, this);
  column(this)->addWidget(m_canvas);
  build();
}

void AccountOverviewPoster::setInputs(AccountOverviewPosterInputs inputs) {
  m_inputs = std::move(inputs);
  build();
}

std::function<void()> AccountOverviewPoster::goToTab(const QString& slug) const {
  const std::optional<AccountCenterTab> tab = AccountCenterInformationArchitecture::tabForSlug(slug);
  if (!tab || !m_inputs.selectTab) return {};
  return [select = m_inputs.selectTab, tab = *tab] { select(tab); };
}

void AccountOverviewPoster::build() {
  QWidget* const views[] = {
      header(),
      tabRow(),
      authenticationPanel(),
      quickConnectPanel(),
      storageUsagePanel(),
      servicesPanel(),
      apiProvidersPanel(),
      providerListPanel(
          QStringLiteral("developer-tools"), QStringLiteral("account_code"), QStringLiteral("DEVELOPER TOOLS"),
          QStringLiteral("Manage Developer Tools"),
          {{"github", "GitHub"}, {"gitlab", "GitLab"}, {"bitbucket", "Bitbucket"}, {"azure_devops", "Azure DevOps"}}),
      providerListPanel(QStringLiteral("creative-tools"), QStringLiteral("account_palette"),
                        QStringLiteral("CREATIVE TOOLS"), QStringLiteral("Manage Creative Tools"),
                        {{"figma", "Figma"},
                         {"adobe", "Adobe"},
                         {"canva", "Canva"},
                         {"blender", "Blender Cloud"},
                         {"sketchfab", "Sketchfab"}}),
      providerListPanel(QStringLiteral("payment-methods"), QStringLiteral("account_credit_card"),
                        QStringLiteral("PAYMENT METHODS"), QStringLiteral("Manage Payment Methods"),
                        {{"paypal", "PayPal"},
                         {"stripe", "Stripe"},
                         {"midtrans", "Midtrans"},
                         {"saweria", "Saweria"},
                         {"kofi", "Ko-fi"}}),
      apiKeysPanel(),
      teamPanel(),
      activityPanel(),
      backupPanel(),
      securityPanel()};
  for (std::size_t i = 0; i < m_slots.size(); ++i) fill(m_slots[i], views[i]);

  auto* manage = new PosterActionButton(QStringLiteral("Manage Subscription"), goToTab(QStringLiteral("billing")));
  manage->setObjectName(QStringLiteral("account-poster-card-action-plan"));
  fill(m_planActionSlot, manage);
  fill(m_quickActionsSlot, quickActions());
  applyMetrics();
}

QWidget* AccountOverviewPoster::header() {
  auto* view = new QWidget;
  auto* layout = row(view);
  layout->addWidget(new PosterGlyph(QStringLiteral("account_cloud"), 40, kAccent));
  layout->addSpacing(14);
  auto* titles = column();
  titles->addStretch(1);
  titles->addWidget(
      new PosterLine(QStringLiteral("ACCOUNT & CLOUD CENTER"), textStyle(21, kPrimary, 600).withSpacing(0.6)));
  titles->addWidget(
      new PosterLine(QStringLiteral("Manage your accounts, cloud services, and integrations in one place"),
                     secondaryStyle().withSize(11.5)));
  titles->addStretch(1);
  layout->addLayout(titles, 1);
  layout->addWidget(new PosterSearchBox(m_inputs.search));
  layout->addSpacing(10);
  auto* bell = new PosterInertIconButton(QStringLiteral("account_notifications"), QStringLiteral("Notifications"));
  bell->setObjectName(QStringLiteral("account-poster-notifications"));
  layout->addWidget(bell);
  return view;
}

QWidget* AccountOverviewPoster::tabRow() {
  auto* view = new QWidget;
  auto* layout = row(view);
  for (const AccountCenterTab& tab : AccountCenterInformationArchitecture::tabs()) {
    std::function<void()> select;
    if (m_inputs.selectTab) select = [choose = m_inputs.selectTab, tab] { choose(tab); };
    layout->addWidget(new PosterTab(tab, tab.slug == m_inputs.activeTab.slug, std::move(select)), 1);
  }
  return view;
}

QWidget* AccountOverviewPoster::authenticationPanel() {
  const AccountCloudSnapshot& snapshot = m_inputs.snapshot;
  auto* body = new QWidget;
  auto* layout = row(body);

  auto* profile = new QWidget;
  profile->setFixedWidth(170);
  auto* stack = column(profile);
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
  auto* pill = framedBox(10, false);
  pill->setObjectName(QStringLiteral("account-poster-status-pill"));
  auto* pillText = row(pill);
  pillText->setContentsMargins(10, 3, 10, 3);
  pillText->addWidget(new PosterLine(snapshot.statusLabel(), textStyle(11, kAccent), 1, false, Qt::AlignHCenter));
  stack->addWidget(pill, 0, Qt::AlignHCenter);
  stack->addStretch(1);
  auto* edit = new PosterActionButton(QStringLiteral("Edit Profile"), m_inputs.profile);
  edit->setObjectName(QStringLiteral("account-poster-edit-profile"));
  stack->addWidget(edit);
  layout->addWidget(profile);
  layout->addSpacing(12);

  auto* methods = framedBox(4, false);
  methods->setObjectName(QStringLiteral("account-poster-sign-in-methods"));
  auto* list = column(methods);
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
  grid->setSpacing(6);
  int index = 0;
  for (const auto& tile : tiles) {
    const QString id = QString::fromLatin1(tile.id);
    // Drive is the service "google-drive"; OneDrive and Dropbox are services
    // of their own id; the rest are connector grants.
    const AccountRowStatus status =
        id == QLatin1String("google_drive") ? cloudStatusOf(snapshot, QStringLiteral("google-drive"))
        : id == QLatin1String("onedrive") || id == QLatin1String("dropbox") ? cloudStatusOf(snapshot, id)
                                                                            : providerStatusOf(snapshot, id);
    auto* box = framedBox(5, true);
    box->setObjectName(QStringLiteral("account-poster-tile-") + id);
    box->setAccessibleName(QString::fromLatin1(tile.label) + QStringLiteral(", ") + accountRowStatusWord(status));
    // The mark above the label and the status: beside them, a wordmark left
    // the status word a sliver of the tile's width to shrink into.
    auto* inner = column(box, 0);
    inner->setContentsMargins(8, 6, 6, 6);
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
                            QStringLiteral("Connect your favorite services in one click"), bodyOf(grid),
                            QStringLiteral("Manage All Connections"), goToTab(QStringLiteral("connected_accounts"))});
}

QWidget* AccountOverviewPoster::storageUsagePanel() {
  const AccountCloudSnapshot& snapshot = m_inputs.snapshot;
  auto* layout = column();
  auto* total = row(nullptr, 0);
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
                            QStringLiteral("CLOUD STORAGE USAGE"), std::nullopt, bodyOf(layout),
                            QStringLiteral("Manage Storage"), goToTab(QStringLiteral("cloud_storage"))});
}

QWidget* AccountOverviewPoster::servicesPanel() {
  const AccountCloudSnapshot& snapshot = m_inputs.snapshot;
  auto* layout = column();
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
                            QStringLiteral("CONNECTED SERVICES"), std::nullopt, bodyOf(layout),
                            QStringLiteral("Manage Cloud Storage"), goToTab(QStringLiteral("cloud_storage"))});
}

QWidget* AccountOverviewPoster::apiProvidersPanel() {
  auto* layout = column();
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
                            QStringLiteral("API PROVIDERS"), std::nullopt, bodyOf(layout),
                            QStringLiteral("Manage API Providers"), m_inputs.aiProviders});
}

QWidget* AccountOverviewPoster::providerListPanel(const QString& id, const QString& icon, const QString& title,
                                                  const QString& action,
                                                  const QList<std::pair<QString, QString>>& providers) {
  auto* layout = column();
  for (const auto& [provider, label] : providers) {
    layout->addWidget(
        new PosterRow({provider, label, providerStatusOf(m_inputs.snapshot, provider), std::nullopt, 30, {}}));
  }
  layout->addStretch(1);
  const QString tab =
      id == QLatin1String("payment-methods") ? QStringLiteral("billing") : QStringLiteral("connected_accounts");
  return accountPosterCard({id, icon, title, std::nullopt, bodyOf(layout), action, goToTab(tab)});
}

QWidget* AccountOverviewPoster::apiKeysPanel() {
  auto* layout = column();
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
                            bodyOf(layout), QStringLiteral("View All API Keys"), keys});
}

QWidget* AccountOverviewPoster::teamPanel() {
  auto* layout = column();
  layout->addWidget(posterInfoRow(QStringLiteral("account_person"),
                                  m_inputs.snapshot.displayName() + QStringLiteral(" (You)"),
                                  QStringLiteral("This device"), QStringLiteral("Owner")));
  layout->addSpacing(8);
  layout->addWidget(new PosterLine(QStringLiteral("No other members yet."), secondaryStyle()));
  layout->addStretch(1);
  return accountPosterCard({QStringLiteral("team"), QStringLiteral("account_groups"),
                            QStringLiteral("TEAM & COLLABORATION"), QStringLiteral("Work together, build together"),
                            bodyOf(layout), QStringLiteral("Manage Team & Permissions"),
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
  auto* layout = column();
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
                            bodyOf(layout), QStringLiteral("Manage Backup & Sync"),
                            goToTab(QStringLiteral("backup_sync"))});
}

QWidget* AccountOverviewPoster::securityPanel() {
  auto* layout = column();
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
                            bodyOf(layout), QStringLiteral("Open Security Settings"), m_inputs.security});
}

QWidget* AccountOverviewPoster::quickActions() {
  const struct {
    const char* icon;
    const char* title;
    const char* subtitle;
    std::function<void()> action;
  } entries[] = {
      {"account_sync", "Sync Now", "Synchronize all your data", {}},
      {"account_archive", "Backup Project", "Create a backup of your workspace", m_inputs.backup},
      {"account_key", "Manage API Keys", "View and rotate your API keys", goToTab(QStringLiteral("api_keys"))},
      {"account_person_add", "Invite Team Member", "Send an invitation to your team",
       goToTab(QStringLiteral("team_collaboration"))},
      {"account_storefront", "Go to Marketplace", "Discover plugins and integrations", m_inputs.marketplace},
      {"account_settings", "Account Settings", "Manage your preferences and security", m_inputs.settings},
  };
  auto* body = new QWidget;
  auto* layout = column(body);
  for (const auto& entry : entries) {
    const bool live = static_cast<bool>(entry.action);
    auto* view = new PosterTapArea(entry.action);
    view->setObjectName(QStringLiteral("account-poster-action-") + QString::fromLatin1(entry.title));
    view->setAccessibleName(QString::fromLatin1(entry.title));
    auto* line = row(view);
    line->setContentsMargins(2, 0, 0, 0);
    line->addWidget(new PosterGlyph(QString::fromLatin1(entry.icon), 18, live ? kAccent : kDisabled));
    line->addSpacing(10);
    auto* texts = column();
    texts->addStretch(1);
    texts->addWidget(new PosterLine(QString::fromLatin1(entry.title), textStyle(11.5, live ? kPrimary : kDisabled)));
    texts->addWidget(new PosterLine(QString::fromLatin1(entry.subtitle), secondaryStyle().withSize(9)));
    texts->addStretch(1);
    line->addLayout(texts, 1);
    line->addWidget(new PosterGlyph(QStringLiteral("account_chevron"), 16, kSecondary));
    layout->addWidget(view, 1);
  }
  return body;
}

QWidget* AccountOverviewPoster::buildRail() {
  auto* rail = new QWidget;
  auto* layout = column(rail);

  auto* heading = new QWidget;
  heading->setFixedHeight(30);
  auto* headingRow = row(heading, 8);
  headingRow->addWidget(new PosterGlyph(QStringLiteral("account_sparkle"), 16, kAccent));
  headingRow->addWidget(new PosterLine(QStringLiteral("ACCOUNT SUMMARY"), cardTitleStyle()), 1);
  layout->addWidget(heading);
  layout->addSpacing(6);

  // Plan.
  auto* plan = new QWidget;
  auto* planColumn = column(plan);
  planColumn->addWidget(new PosterLine(QStringLiteral("PLAN"), secondaryStyle().withColor(kPrimary)));
  planColumn->addSpacing(6);
  auto* planRow = row(nullptr, 0);
  planRow->addWidget(new PosterGlyph(QStringLiteral("account_premium"), 44, kAccent));
  planRow->addSpacing(12);
  auto* planTexts = column();
  planTexts->addStretch(1);
  planTexts->addWidget(new PosterLine(QStringLiteral("No plan connected"), textStyle(17, kPrimary, 600)));
  planTexts->addWidget(
      new PosterLine(QStringLiteral("Subscription details are not connected yet."), secondaryStyle(), 2));
  planTexts->addStretch(1);
  planRow->addLayout(planTexts, 1);
  planRow->addWidget(new PosterStatusMark(AccountRowStatus::notConnected));
  planColumn->addLayout(planRow, 1);
  m_planActionSlot = slotView(QStringLiteral("account-poster-plan-action"));
  planColumn->addWidget(m_planActionSlot);
  auto* planPanel = new PosterPanel(std::nullopt, plan);
  planPanel->setObjectName(QStringLiteral("account-poster-card-plan"));
  planPanel->setFixedHeight(150);
  layout->addWidget(planPanel);
  layout->addSpacing(10);

  // Credits: fixed tiles, no balance is read.
  auto* credits = new QGridLayout;
  credits->setContentsMargins(0, 0, 0, 0);
  credits->setSpacing(6);
  const struct {
    const char* icon;
    const char* label;
  } tiles[] = {{"account_sparkle", "AI Credits"},
               {"account_sun", "Render Credits"},
               {"account_cloud", "Cloud Storage"},
               {"account_group", "Team Seats"}};
  int index = 0;
  for (const auto& tile : tiles) {
    auto* box = framedBox(5, false);
    box->setObjectName(QStringLiteral("account-poster-credit-") + QString::fromLatin1(tile.label));
    auto* inner = row(box, 8);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->addWidget(new PosterGlyph(QString::fromLatin1(tile.icon), 22, kAccent));
    auto* texts = column();
    texts->addStretch(1);
    texts->addWidget(new PosterLine(QString::fromLatin1(tile.label), secondaryStyle(), 1, true));
    texts->addWidget(new PosterLine(QStringLiteral("—"), textStyle(16, kPrimary, 600), 1, true));
    texts->addWidget(new PosterLine(QStringLiteral("Not connected"), secondaryStyle().withSize(8.5), 1, true));
    texts->addStretch(1);
    inner->addLayout(texts, 1);
    credits->addWidget(box, index / 2, index % 2);
    ++index;
  }
  auto* creditsPanel = new PosterPanel(QStringLiteral("Credits & Tokens"), bodyOf(credits));
  creditsPanel->setObjectName(QStringLiteral("account-poster-card-credits"));
  creditsPanel->setFixedHeight(176);
  layout->addWidget(creditsPanel);
  layout->addSpacing(10);

  m_quickActionsSlot = slotView(QStringLiteral("account-poster-quick-actions"));
  auto* actionsPanel = new PosterPanel(QStringLiteral("Quick Actions"), m_quickActionsSlot);
  actionsPanel->setObjectName(QStringLiteral("account-poster-card-quick-actions"));
  actionsPanel->setFixedHeight(258);
  layout->addWidget(actionsPanel);
  layout->addSpacing(10);

  // AI usage: the chart or its message above the two figures.
  auto* usage = new QWidget;
  auto* usageColumn = column(usage);
  auto* chartArea = new QWidget;
  auto* chartStack = new QStackedLayout(chartArea);
  m_bars = new PosterUsageBarsChart;
  m_usageMessageView = new QWidget;
  auto* messageColumn = column(m_usageMessageView);
  m_usageMessage = new PosterLine(QString(), secondaryStyle(), 2, false, Qt::AlignHCenter);
  m_usageMessage->setObjectName(QStringLiteral("account-poster-usage-message"));
  messageColumn->addStretch(1);
  messageColumn->addWidget(m_usageMessage);
  messageColumn->addStretch(1);
  chartStack->addWidget(m_bars);
  chartStack->addWidget(m_usageMessageView);
  usageColumn->addWidget(chartArea, 1);
  usageColumn->addSpacing(6);
  auto* figures = row(nullptr, 0);
  for (auto [label, value, key] : {std::tuple{"Total Usage", &m_totalUsage, "account-poster-total-usage"},
                                   {"Estimated Cost", &m_estimatedCost, "account-poster-estimated-cost"}}) {
    auto* figure = column();
    figure->addWidget(new PosterLine(QString::fromLatin1(label), secondaryStyle()));
    *value = new PosterLine(QStringLiteral("—"), textStyle(15, kPrimary, 600));
    (*value)->setObjectName(QString::fromLatin1(key));
    figure->addWidget(*value);
    figures->addLayout(figure, 1);
  }
  usageColumn->addLayout(figures);
  auto* usagePanel = new PosterPanel(QStringLiteral("AI Usage This Month"), usage);
  usagePanel->setObjectName(QStringLiteral("account-poster-card-ai-usage"));
  usagePanel->setFixedHeight(176);
  layout->addWidget(usagePanel);
  layout->addSpacing(10);

  // Storage distribution: the donut as a square of the inner height.
  class SquareRow final : public QWidget {
   public:
    SquareRow(PosterDonutChart* donut, QWidget* legend) : m_donut(donut), m_legend(legend) {
      donut->setParent(this);
      legend->setParent(this);
    }

   protected:
    void resizeEvent(QResizeEvent*) override {
      const int side = std::min(height(), width());
      m_donut->setGeometry(0, 0, side, side);
      m_legend->setGeometry(side + 14, 0, std::max(0, width() - side - 14), height());
    }

   private:
    PosterDonutChart* m_donut;
    QWidget* m_legend;
  };
  m_donut = new PosterDonutChart;
  m_legendSlot = slotView(QStringLiteral("account-poster-storage-legend"));
  auto* storagePanel = new PosterPanel(QStringLiteral("Storage Distribution"), new SquareRow(m_donut, m_legendSlot));
  storagePanel->setObjectName(QStringLiteral("account-poster-card-storage-distribution"));
  layout->addWidget(storagePanel, 1);
  return rail;
}

// Worded as the summary's figure cards say it while the figures load or
// after they failed.
QString AccountOverviewPoster::figuresMissingText(const QString& noProject, const QString& loading) const {
  switch (m_inputs.figuresPhase) {
    case PosterFiguresPhase::loading:
      return loading;
    case PosterFiguresPhase::failed:
      return QStringLiteral("Could not read active project metrics. Retry after checking the project session.");
    case PosterFiguresPhase::settled:
      break;
  }
  return noProject;
}

void AccountOverviewPoster::applyMetrics() {
  const std::optional<AccountOperationalMetrics>& metrics = m_inputs.metrics;
  const std::int64_t tokens = metrics ? metrics->promptTokensThisMonth + metrics->completionTokensThisMonth : 0;
  auto* chartStack = static_cast<QStackedLayout*>(m_bars->parentWidget()->layout());
  if (metrics && tokens != 0) {
    m_bars->setCounts(metrics->promptTokensThisMonth, metrics->completionTokensThisMonth);
    chartStack->setCurrentWidget(m_bars);
  } else {
    m_usageMessage->setText(metrics ? QStringLiteral("No AI usage recorded this month.")
                                    : figuresMissingText(QStringLiteral("Open a project to see its AI usage."),
                                                         QStringLiteral("Loading usage from the active project...")));
    chartStack->setCurrentWidget(m_usageMessageView);
  }
  m_totalUsage->setText(metrics ? Format::groupedInteger(tokens) : QStringLiteral("—"));
  m_estimatedCost->setText(metrics ? QStringLiteral("$") + formatFixedDecimal(metrics->costThisMonth, 2)
                                   : QStringLiteral("—"));

  QList<QPair<QString, std::int64_t>> entries =
      metrics ? metrics->storageBytesByCategory : QList<QPair<QString, std::int64_t>>{};
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::int64_t total = 0;
  QList<double> values;
  for (const auto& entry : entries) {
    total += entry.second;
    values.append(static_cast<double>(entry.second));
  }
  m_donut->setValues(values);

  auto* legend = new QWidget;
  auto* lines = column(legend);
  if (total == 0) {
    lines->addStretch(1);
    auto* empty = new PosterLine(
        metrics ? QStringLiteral("No project storage measured yet.")
                : figuresMissingText(QStringLiteral("No project storage measured yet."),
                                     QStringLiteral("Indexing storage for the active project...")),
        secondaryStyle(), 3);
    empty->setObjectName(QStringLiteral("account-poster-storage-message"));
    lines->addWidget(empty);
    lines->addStretch(1);
  } else {
    lines->addStretch(1);
    for (qsizetype i = 0; i < std::min<qsizetype>(5, entries.size()); ++i) {
      auto* entry = new QWidget;
      entry->setObjectName(QStringLiteral("account-poster-legend-row"));
      entry->setFixedHeight(18);
      auto* line = row(entry, 8);
      auto* dot = new PosterCell(nullptr, 4);
      dot->setFill(PosterDonutChart::colorAt(i));
      dot->setBorder(Qt::transparent);
      dot->setFixedSize(8, 8);
      line->addWidget(dot);
      line->addWidget(new PosterLine(entries[i].first, textStyle(10.5)), 1);
      const double share = static_cast<double>(entries[i].second) * 100 / static_cast<double>(total);
      auto* percent = new PosterLine(formatFixedDecimal(share, 0) + QLatin1Char('%'), secondaryStyle());
      percent->setObjectName(QStringLiteral("account-poster-legend-share"));
      line->addWidget(percent);
      lines->addWidget(entry);
    }
    lines->addStretch(1);
  }
  fill(m_legendSlot, legend);
}

}  // namespace zelk::account
