/*
 * Builds the Qt widgets that list outside services: connector tiles with brand marks, a list of
 * service states and a fixed storage card. Both panel builders filter the manifest by category and
 * hand the entries to one column builder, which copies the callbacks into a tile per entry. A tile
 * becomes a tappable strip when it gets a details callback, and a row with a button when it does
 * not. No widget here keeps a link to the manifest or the services, so changed data needs a
 * rebuilt panel.
 */
#include "features/account/presentation/account_provider_panels.h"

#include "design_system/brand_logo.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "features/account/domain/account_center_accessibility.h"
#include "features/account/domain/account_center_formatting.h"
#include "features/account/presentation/account_center_text.h"
#include "features/account/presentation/dashboard_card.h"
#include "features/connectors/domain/provider_connector_manifest.h"
#include "features/connectors/domain/provider_icon_registry.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace zelk::account {

namespace {

// Object name set on the fallback glyph and searched for by providerMarkShowsCloudGlyph, so both
// must use this constant.
const char* const kCloudGlyph = "account-provider-cloud-glyph";

QString notConnectedWord() { return AccountCenterPerformanceResilience::connectionLabel(QStringLiteral("unverified")); }

// An empty action gives a disabled button with no click handler. The button has no parent here, so
// the caller must put it in a layout that ends up on a widget.
QPushButton* textButton(const QString& label, std::function<void()> action) {
  auto* button = new QPushButton(label);
  button->setFlat(true);
  button->setMinimumHeight(32);
  button->setCursor(Qt::PointingHandCursor);
  button->setEnabled(static_cast<bool>(action));
  // The button is also the context object, so the connection ends with it, and the lambda holds
  // its own copy of the action.
  if (action) QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
  return button;
}

}  // namespace

double providerMarkWidth(const ProviderIconEntry& icon) {
  if (!icon.intrinsicSize()) return 20;
  // Scales the width to a height of 20 and caps it: 48 by 24 gives 40, while 120 by 40 gives 60
  // and is cut to 50.
  return std::clamp(20 * icon.intrinsicSize()->width / icon.intrinsicSize()->height, 0.0, 50.0);
}

QWidget* providerBrandMark(const QString& providerId, QWidget* parent) {
  const bool dark = ZelkThemeContext::theme().isDark();
  const ProviderIconEntry icon = ProviderIconRegistry::standard().resolveForSurface(providerId, dark);
  // The variant for the current theme comes first and the other one stands in when it is missing,
  // so the glyph appears only if the entry has neither. The theme is read once, at build time.
  const std::optional<QString> asset = dark ? (icon.assetDark() ? icon.assetDark() : icon.assetLight())
                                            : (icon.assetLight() ? icon.assetLight() : icon.assetDark());
  auto* image = new AccessibleImage(parent);
  image->setObjectName(QStringLiteral("account-provider-mark-") + providerId);
  image->setAccessibleName(icon.accessibleName());
  auto* holder = new QHBoxLayout(image);
  holder->setContentsMargins(0, 0, 0, 0);
  if (asset) {
    const double width = providerMarkWidth(icon);
    holder->addWidget(new BrandLogo(*asset, width, 20, QStringLiteral("account_cloud")));
    // Rounded up because widgets have whole-unit sizes: a logo 20.8 wide gets 21, where truncation
    // would leave it short of room.
    image->setFixedSize(static_cast<int>(std::ceil(width)), 20);
  } else {
    auto* glyph = new AccountIcon(QStringLiteral("account_cloud"), 20, &ZelkPalette::textSecondary);
    glyph->setObjectName(QLatin1String(kCloudGlyph));
    glyph->setFixedSize(20, 20);
    holder->addWidget(glyph);
    image->setFixedSize(20, 20);
  }
  return image;
}

bool providerMarkShowsCloudGlyph(const QWidget* mark) {
  return mark != nullptr && mark->findChild<QWidget*>(QLatin1String(kCloudGlyph)) != nullptr;
}

AccountTapArea::AccountTapArea(std::function<void()> action, QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint when the pointer enters or leaves, which paintEvent needs because it draws by
  // underMouse.
  setAttribute(Qt::WA_Hover, true);
  setMinimumHeight(44);
  if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

// Takes the size from the installed layout with a floor of 44 on the height: content 36 high gives
// 44, content 60 high gives 60. Before setLayout the width is 0.
QSize AccountTapArea::sizeHint() const {
  const QSize content = layout() != nullptr ? layout()->sizeHint() : QSize(0, 0);
  return {content.width(), std::max(44, content.height())};
}

QSize AccountTapArea::minimumSizeHint() const {
  const QSize content = layout() != nullptr ? layout()->minimumSize() : QSize(0, 0);
  return {content.width(), std::max(44, content.height())};
}

void AccountTapArea::paintEvent(QPaintEvent*) {
  // An idle strip paints nothing, so what lies behind it shows through. Focus alone is enough for
  // the tint and also adds the outline.
  if (!underMouse() && !hasFocus()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QColor hover = ZelkThemeContext::palette().accent;
  hover.setAlphaF(0.10);
  painter.setPen(hasFocus() ? QPen(ZelkThemeContext::palette().accentBright, 1) : Qt::NoPen);
  painter.setBrush(hover);
  // The half-unit inset centres the one-unit outline on whole pixels and keeps it inside the
  // widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Builds the label first, since the texts and the details area both carry it, then the shared row
// of mark and texts, and last places that row in one of the two shapes.
ProviderTile::ProviderTile(const ProviderConnectorEntry& entry, ConnectorAction configure, ConnectorAction details,
                           double textScale, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("quick-connect-provider-") + entry.providerId());
  setMinimumHeight(44);
  m_label = AccountCenterAccessibility::providerSemanticsLabel(entry.displayName(), notConnectedWord());
  if (details) m_label += QStringLiteral(", Open provider details");

  // Has no parent yet: the row is later installed in the tap area or added to the outer layout,
  // and that step gives its widgets their parent.
  auto* identity = new QHBoxLayout;
  identity->setContentsMargins(0, 0, 0, 0);
  identity->setSpacing(8);
  identity->addWidget(providerBrandMark(entry.providerId()), 0, Qt::AlignVCenter);
  auto* texts = new QWidget;
  texts->setObjectName(QStringLiteral("account-provider-texts"));
  texts->setAccessibleName(m_label);
  auto* lines = new QVBoxLayout(texts);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(1);
  lines->addWidget(new AccountLabel(entry.displayName(), bodyStyle(), &ZelkPalette::textPrimary));
  lines->addWidget(new AccountLabel(QStringLiteral("Provider unverified"), captionStyle(), &ZelkPalette::textMuted));
  lines->addWidget(new AccountLabel(QStringLiteral("Health: Unknown"), captionStyle(), &ZelkPalette::textMuted));
  identity->addWidget(texts, 1);

  auto* outer = new QVBoxLayout(this);
  // The bottom margin of 10 is the gap between tiles, as tileColumn stacks them with no spacing.
  outer->setContentsMargins(0, 0, 0, 10);
  outer->setSpacing(4);
  if (details) {
    // The lambda owns copies of the callback and the entry, so it does not depend on the caller's
    // list staying alive.
    auto* area = new AccountTapArea([details, entry] { details(entry); });
    area->setObjectName(QStringLiteral("account-provider-details-") + entry.providerId());
    area->setAccessibleName(QStringLiteral("Provider details"));
    area->setAccessibleDescription(m_label);
    area->setLayout(identity);
    m_details = area;
    outer->addWidget(area);
    // Leaves m_button null and m_ownLine false, so callers must check actionButton before use.
    return;
  }
  // Only this auth type can be configured. With it but no configure callback, run stays empty and
  // the button reads Configure yet is disabled.
  const bool configurable = entry.authType() == ProviderAuthType::oauth2Pkce;
  std::function<void()> run;
  if (configurable && configure) run = [configure, entry] { configure(entry); };
  auto* button = textButton(configurable ? QStringLiteral("Configure") : QStringLiteral("Not available"), run);
  button->setObjectName(QStringLiteral("account-provider-action-") + entry.providerId());
  if (!configurable) button->setEnabled(false);
  m_button = button;
  // Strictly above 1.3: a scale of 1.3 keeps the button beside the texts, 1.5 moves it below them,
  // aligned right.
  m_ownLine = textScale > 1.3;
  if (m_ownLine) {
    outer->addLayout(identity);
    outer->addWidget(button, 0, Qt::AlignRight);
  } else {
    identity->addWidget(button, 0, Qt::AlignVCenter);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    outer->addLayout(identity);
  }
}

namespace {

QWidget* tileColumn(const QList<ProviderConnectorEntry>& entries, ConnectorAction configure, ConnectorAction details,
                    double textScale) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const ProviderConnectorEntry& entry : entries)
    layout->addWidget(new ProviderTile(entry, configure, details, textScale));
  layout->addStretch(1);
  return column;
}

QList<ProviderConnectorEntry> ofCategory(const ProviderConnectorManifest& manifest,
                                         ProviderConnectorCategory category) {
  QList<ProviderConnectorEntry> out;
  for (const ProviderConnectorEntry& entry : manifest.all()) {
    if (entry.category() == category) out.append(entry);
  }
  return out;
}

}  // namespace

QWidget* quickConnectPanel(const ProviderConnectorManifest& manifest, ConnectorAction configure,
                           ConnectorAction details, double textScale) {
  // The filtered list is a temporary that lives until this call is done, which is enough because
  // the tiles copy what they need. With no match the panel is an empty column without a message.
  QWidget* panel = tileColumn(ofCategory(manifest, ProviderConnectorCategory::cloudStorage), std::move(configure),
                              std::move(details), textScale);
  panel->setObjectName(QStringLiteral("account-quick-connect-panel"));
  return panel;
}

QWidget* developerToolsPanel(const ProviderConnectorManifest& manifest, ConnectorAction configure, double textScale) {
  const QList<ProviderConnectorEntry> entries = ofCategory(manifest, ProviderConnectorCategory::developer);
  // The message label goes back without the panel's object name, so a lookup by that name finds
  // nothing in this case.
  if (entries.isEmpty()) {
    return new AccountLabel(QStringLiteral("No developer service is registered."), captionStyle(),
                            &ZelkPalette::textSecondary);
  }
  // The empty details callback makes each tile take the button shape.
  QWidget* panel = tileColumn(entries, std::move(configure), {}, textScale);
  panel->setObjectName(QStringLiteral("account-developer-tools-panel"));
  return panel;
}

QWidget* serviceSummaryList(const QList<AccountCloudService>& services) {
  if (services.isEmpty()) {
    auto* waiting = new AccountLabel(QStringLiteral("Connected services appear here after provider verification."),
                                     bodyStyle(), &ZelkPalette::textSecondary, AccountLabel::Lines::wrap);
    waiting->setObjectName(QStringLiteral("account-service-summary-empty"));
    return waiting;
  }
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("account-service-summary"));
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (const AccountCloudService& service : services) {
    auto* row = new AccessibleImage;
    row->setObjectName(QStringLiteral("account-service-") + service.id);
    // Any state other than the two tested here reads as Not connected. A connected service
    // labelled Mail gets the accessible name "Mail, Connected".
    const QString word = service.state == AccountCloudConnectionState::connected ? QStringLiteral("Connected")
                         : service.state == AccountCloudConnectionState::availableLocal
                             ? QStringLiteral("Available locally")
                             : QStringLiteral("Not connected");
    row->setAccessibleName(service.label + QStringLiteral(", ") + word);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(new AccountLabel(service.label, {18, 600, std::nullopt, {}, 0}, &ZelkPalette::textPrimary), 1);
    line->addWidget(new ConnectionBadge(service.state));
    layout->addWidget(row);
  }
  return list;
}

QWidget* storageUsageCard() {
  // A local class cannot use Q_OBJECT; this one needs only the paint override. It reads the
  // palette on each paint instead of storing colours.
  class Box final : public QWidget {
   public:
    Box() { setObjectName(QStringLiteral("account-storage-usage-card")); }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QPen(ZelkThemeContext::palette().borderStrong, 1));
      painter.setBrush(ZelkThemeContext::palette().surface);
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
  };
  auto* box = new Box;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(4);
  column->addWidget(
      new AccountLabel(QStringLiteral("CLOUD STORAGE USAGE"), sectionTitleStyle(), &ZelkPalette::textPrimary));
  column->addWidget(
      new AccountLabel(QStringLiteral("Cloud storage accounts"), captionStyle(), &ZelkPalette::textSecondary));
  const QString reporting = QStringLiteral("No connected provider is reporting quota or usage.");
  auto* progress = new QWidget;
  progress->setObjectName(QStringLiteral("account-storage-usage-progress"));
  progress->setAccessibleName(QStringLiteral("Storage usage progress: ") + reporting);
  progress->setAccessibleDescription(reporting);
  auto* row = new QHBoxLayout(progress);
  row->setContentsMargins(0, 6, 0, 6);
  row->setSpacing(12);
  row->addWidget(new AccountIcon(QStringLiteral("account_cloud"), 24, &ZelkPalette::accentBright), 0, Qt::AlignTop);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  lines->addWidget(new AccountLabel(QStringLiteral("Usage unavailable"), bodyStyle(), &ZelkPalette::textPrimary));
  lines->addWidget(new AccountLabel(QStringLiteral("Quota unavailable"), captionStyle(), &ZelkPalette::textSecondary));
  lines->addWidget(new AccountLabel(reporting, captionStyle(), &ZelkPalette::textMuted, AccountLabel::Lines::wrap));
  row->addLayout(lines, 1);
  column->addWidget(progress);
  auto* manage =
      new QPushButton(ZelkIcons::icon(QStringLiteral("account_settings"), ZelkThemeContext::palette().textMuted, 16),
                      QStringLiteral("Manage storage"));
  manage->setObjectName(QStringLiteral("account-storage-manage"));
  manage->setFlat(true);
  manage->setMinimumHeight(44);
  manage->setEnabled(false);
  column->addWidget(manage, 0, Qt::AlignLeft);
  return box;
}

}  // namespace zelk::account
