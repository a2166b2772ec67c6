#include "features/account/presentation/account_focused_area.h"

#include "features/account/domain/account_center_information_architecture.h"
#include "features/account/presentation/authentication_profile_card_view.h"
#include "features/account/presentation/dashboard_card.h"
#include "features/connectors/domain/provider_connector_manifest.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace zelk::account {

namespace {

constexpr int kGap = 11;
const char* const kSections[] = {"overview", "connected_accounts", "cloud_storage"};

struct CardSpec {
  const char* key;
  const char* title;
  const char* subtitle;
  const char* icon;     // none: no icon
  const char* message;  // capability cards only
};

const QList<QList<CardSpec>>& cardSpecs() {
  static const QList<QList<CardSpec>> kSpecs = {
      {{"account-overview-card-authentication", "AUTHENTICATION", "Manage your account access", nullptr, nullptr},
       {"account-overview-card-quick-connect", "QUICK CONNECT", "Connect services available to this account", nullptr,
        nullptr},
       {"account-overview-card-storage", "CLOUD STORAGE USAGE", "Storage metering by provider", nullptr, nullptr}},
      {{"account-overview-card-connected-services", "CONNECTED SERVICES OVERVIEW", "Connection summary", "account_hub",
        nullptr},
       {"account-overview-card-api-providers", "API PROVIDERS", "AI model gateways", "account_hub",
        "Configure and test OpenAI or Gemini from AI Providers."},
       {"account-overview-card-developer-tools", "DEVELOPER TOOLS", "Source control and development services",
        "account_code", nullptr},
       {"account-overview-card-creative-tools", "CREATIVE TOOLS", "Design and media integrations", "account_palette",
        "No creative tool is connected."},
       {"account-overview-card-payment-methods", "PAYMENT METHODS", "Billing service connections",
        "account_credit_card", "No payment method is configured."}},
      {{"account-overview-card-api-keys-manager", "API KEYS MANAGER", "Credential inventory", "account_key",
        "Credentials remain protected in the operating-system vault."},
       {"account-overview-card-team-collaboration", "TEAM & COLLABORATION", "Members, roles, and invitations",
        "account_groups", "Team management is not configured."},
       {"account-overview-card-activity-log", "ACTIVITY LOG", "Recent account and integration events",
        "account_history", "No account activity has been recorded."},
       {"account-overview-card-backup-sync", "BACKUP & SYNC", "Data protection and synchronization", "account_sync",
        "Local project backups are available. Cloud sync remains unavailable until a provider is connected."},
       {"account-overview-card-security-center", "SECURITY CENTER", "Sessions and account protection",
        "account_security", "Security telemetry is not available locally."}},
  };
  return kSpecs;
}

int cardHeight(QWidget* card, int width) {
  return card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
}

}  // namespace

FocusedAccountArea::FocusedAccountArea(FocusedAccountAreaInputs inputs, bool bounded, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_bounded(bounded) {
  setObjectName(QStringLiteral("account-focused-area"));
  m_scroll = new QScrollArea(this);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidgetResizable(false);
  // Transparent through the palette: a style sheet would restyle every card inside.
  m_scroll->viewport()->setAutoFillBackground(false);
  if (!m_bounded) {
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  m_plan = planAccountFocusedArea(m_inputs.plan, m_inputs.frame, std::nullopt);
  rebuild();
}

QWidget* FocusedAccountArea::buildCard(int section, int index, bool scroll) {
  const CardSpec& spec = cardSpecs()[section][index];
  const QString key = QString::fromLatin1(spec.key);
  QWidget* child = nullptr;
  std::function<void()> tap;
  std::optional<QString> icon = spec.icon ? std::optional<QString>(QString::fromLatin1(spec.icon)) : std::nullopt;
  const ProviderConnectorManifest& manifest = ProviderConnectorManifest::standard();
  if (spec.message != nullptr) {
    // A capability card: its icon beside one sentence, no header icon.
    child = new QWidget;
    auto* row = new QHBoxLayout(child);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new AccountIcon(*icon, 24, &ZelkPalette::accentBright), 0, Qt::AlignTop);
    row->addWidget(new AccountLabel(QString::fromUtf8(spec.message), bodyStyle(), &ZelkPalette::textSecondary,
                                    AccountLabel::Lines::wrap),
                   1);
    icon.reset();
    if (key == QLatin1String("account-overview-card-api-providers")) tap = m_inputs.openAiProviders;
  } else if (key == QLatin1String("account-overview-card-authentication")) {
    std::function<void()> add = m_inputs.signIn;
    child = new AuthenticationProfileCardView(m_inputs.snapshot, add, m_inputs.editProfile);
  } else if (key == QLatin1String("account-overview-card-quick-connect")) {
    child = quickConnectPanel(manifest, m_inputs.configure, m_inputs.details, m_inputs.textScale);
  } else if (key == QLatin1String("account-overview-card-storage")) {
    child = storageUsageCard();
  } else if (key == QLatin1String("account-overview-card-connected-services")) {
    child = serviceSummaryList(m_inputs.snapshot.services());
  } else {
    child = developerToolsPanel(manifest, m_inputs.configure, m_inputs.textScale);
  }
  auto* card = new DashboardCard({.title = QString::fromUtf8(spec.title),
                                  .subtitle = QString::fromUtf8(spec.subtitle),
                                  .child = child,
                                  .icon = icon,
                                  .tap = tap,
                                  .scroll = scroll});
  card->setObjectName(key);
  return card;
}

void FocusedAccountArea::rebuild() {
  const bool anchored = m_plan.anchored;
  QString key = anchored ? QStringLiteral("anchored") : QStringLiteral("column");
  for (int columns : m_plan.columns) key += QLatin1Char(':') + QString::number(columns);
  if (key == m_builtKey) return;
  m_builtKey = key;
  if (m_content != nullptr) {
    m_content->hide();
    m_content->deleteLater();
  }
  m_content = new QWidget;
  m_content->setObjectName(QStringLiteral("account-focused-area-content"));
  m_cards.clear();
  m_anchors.clear();
  for (int section = 0; section < 3; ++section) {
    auto* anchor = new QWidget(m_content);
    const QString slug = QString::fromLatin1(kSections[section]);
    anchor->setObjectName(QStringLiteral("account-anchor-") + slug);
    const std::optional<AccountCenterTab> tab = AccountCenterInformationArchitecture::tabForSlug(slug);
    anchor->setAccessibleName(tab ? tab->label : slug);
    m_anchors.append(anchor);
    QList<QWidget*> cards;
    for (int index = 0; index < cardSpecs()[section].size(); ++index) {
      QWidget* card = buildCard(section, index, anchored);
      card->setParent(anchor);
      cards.append(card);
    }
    m_cards.append(cards);
  }
  m_scroll->setWidget(m_content);
  m_content->setAutoFillBackground(false);
  m_scroll->setVerticalScrollBarPolicy(anchored || !m_bounded ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  place();
}

// A card narrower than its texts need would cut them: the section then puts
// fewer cards in a row, down to one card a row.
int FocusedAccountArea::columnsThatFit(int section, int width) const {
  const QList<QWidget*>& cards = m_cards[section];
  int columns = m_plan.columns[section];
  for (; columns > 1; --columns) {
    const double each = (width - (columns - 1) * kGap) / double(columns);
    if (std::all_of(cards.begin(), cards.end(), [each](QWidget* card) { return card->minimumSizeHint().width() <= each; })) {
      break;
    }
  }
  return columns;
}

int FocusedAccountArea::columnHeight(int width) const {
  if (m_plan.anchored) {
    return int(std::lround(m_plan.rowHeights[0] + m_plan.rowHeights[1] + m_plan.rowHeights[2] + 2 * kGap));
  }
  int total = 0;
  for (int section = 0; section < m_cards.size(); ++section) {
    const QList<QWidget*>& cards = m_cards[section];
    const AccountRowCardsLayout rows =
        layoutAccountRowCards(int(cards.size()), columnsThatFit(section, width), width, {}, false, std::nullopt);
    if (rows.fallback) {
      for (QWidget* card : cards) total += cardHeight(card, width) + kGap;
      continue;
    }
    for (int row = 0; row < rows.rows; ++row) {
      int tallest = 0;
      for (int i = 0; i < cards.size(); ++i) {
        if (rows.rowOf[i] == row) tallest = std::max(tallest, cardHeight(cards[i], int(rows.cards[i].width())));
      }
      total += tallest + (row + 1 < rows.rows ? kGap : 0);
    }
    total += kGap;
  }
  return total;
}

void FocusedAccountArea::place() {
  const int width = this->width();
  if (m_plan.anchored) {
    m_content->setFixedSize(width, m_bounded ? height() : columnHeight(width));
    double top = 0;
    for (int section = 0; section < 3; ++section) {
      const double rowHeight = m_plan.rowHeights[section];
      QWidget* anchor = m_anchors[section];
      anchor->setGeometry(0, int(std::lround(top)), width, int(std::lround(rowHeight)));
      const QList<double> weights =
          section == 0 && m_inputs.referenceVisual ? QList<double>{1.4, 1.0, 1.0} : QList<double>{};
      const AccountRowCardsLayout rows =
          layoutAccountRowCards(int(m_cards[section].size()), m_plan.columns[section], width, weights, true, rowHeight);
      for (int i = 0; i < m_cards[section].size(); ++i) {
        QWidget* card = m_cards[section][i];
        if (rows.fallback) {
          card->setGeometry(0, 0, width, cardHeight(card, width));
        } else {
          card->setGeometry(rows.cards[i].toAlignedRect());
        }
      }
      top += rowHeight + kGap;
    }
    return;
  }
  const int viewport =
      m_bounded && m_scroll->verticalScrollBar()->isVisible() ? width - m_scroll->verticalScrollBar()->width() : width;
  int top = 0;
  for (int section = 0; section < m_cards.size(); ++section) {
    const QList<QWidget*>& cards = m_cards[section];
    const QList<double> weights =
        section == 0 && m_inputs.referenceVisual ? QList<double>{1.4, 1.0, 1.0} : QList<double>{};
    const AccountRowCardsLayout rows = layoutAccountRowCards(int(cards.size()), columnsThatFit(section, viewport),
                                                             viewport, weights, false, std::nullopt);
    int sectionTop = 0;
    if (rows.fallback) {
      for (QWidget* card : cards) {
        const int h = cardHeight(card, viewport);
        card->setGeometry(0, sectionTop, viewport, h);
        sectionTop += h + kGap;
      }
    } else {
      for (int row = 0; row < rows.rows; ++row) {
        int tallest = 0;
        for (int i = 0; i < cards.size(); ++i) {
          if (rows.rowOf[i] != row) continue;
          const int w = int(std::lround(rows.cards[i].width()));
          const int h = cardHeight(cards[i], w);
          tallest = std::max(tallest, h);
          cards[i]->setGeometry(int(std::lround(rows.cards[i].left())), sectionTop, w, h);
        }
        sectionTop += tallest + (row + 1 < rows.rows ? kGap : 0);
      }
      sectionTop += kGap;
    }
    m_anchors[section]->setGeometry(0, top, viewport, sectionTop);
    top += sectionTop;
  }
  m_content->setFixedSize(viewport, top);
  if (!m_bounded && height() != top) updateGeometry();
}

QSize FocusedAccountArea::sizeHint() const {
  const int width = this->width() > 0 ? this->width() : 900;
  return {width, m_bounded ? 400 : columnHeight(width)};
}

int FocusedAccountArea::heightForWidth(int width) const { return columnHeight(width); }

void FocusedAccountArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_scroll->setGeometry(rect());
  m_plan =
      planAccountFocusedArea(m_inputs.plan, m_inputs.frame, m_bounded ? std::optional<double>(height()) : std::nullopt);
  rebuild();
  place();
}

}  // namespace zelk::account
