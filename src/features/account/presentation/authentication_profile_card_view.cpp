/*
 * Lays out the account profile beside the list of sign-in methods. The view turns a snapshot into
 * a card whose blank name and email are already replaced, then builds the profile column from the
 * card and the methods panel from both. The columns split the width 40 to 60, and the size hint
 * and the resize handler must use the same numbers for that. The painted boxes and dots look up
 * their colours on each paint and repaint on a theme change, while the texts are fixed at
 * construction.
 */
#include "features/account/presentation/authentication_profile_card_view.h"

#include "design_system/brand_logo.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/account/domain/profile_avatar.h"
#include "features/connectors/domain/provider_icon_registry.h"

#include <QBoxLayout>
#include <QPainter>

#include <cmath>

namespace zelk::account {

namespace {

// Stands in for a missing or blank email, both in the profile column and as the detail of the
// primary method.
const QString kNoEmail = QStringLiteral("No email on this local session");

// These icons are shown on their own when no brand asset is found and are passed along to the logo
// otherwise. An id not listed gets the mail icon.
QString signInIconFor(const QString& serviceId) {
  if (serviceId == QLatin1String("email-sign-in")) return ZelkIcons::kMail;
  if (serviceId == QLatin1String("google-sign-in")) return ZelkIcons::kLetterG;
  if (serviceId == QLatin1String("microsoft-sign-in")) return ZelkIcons::kWindow;
  if (serviceId == QLatin1String("github-sign-in")) return ZelkIcons::kCode;
  if (serviceId == QLatin1String("apple-sign-in")) return ZelkIcons::kPhone;
  return ZelkIcons::kMail;
}

QString methodLabelFor(const AccountCloudService& service) {
  if (service.id == QLatin1String("email-sign-in")) return QStringLiteral("Email");
  if (service.id == QLatin1String("apple-sign-in")) return QStringLiteral("Apple ID");
  return service.label;
}

// A box in a palette role, drawn with rounded corners and an optional border.
class RoundedBox final : public QWidget {
 public:
  // Wraps role and opacity in a function of the palette, so both constructors store the same kind
  // of fill and the colour is worked out at paint time.
  RoundedBox(PaletteRole fill, double fillOpacity, bool bordered, double radius)
      : RoundedBox([fill, fillOpacity](const ZelkPalette& palette) { return withAlpha(palette.*fill, fillOpacity); },
                   bordered, radius) {}
  RoundedBox(PaletteTone fill, bool bordered, double radius)
      : m_fill(std::move(fill)), m_bordered(bordered), m_radius(radius) {
    // The fill depends on the current palette, so a theme change must trigger a repaint. The
    // overload has to be picked because update has several forms.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_bordered ? QPen(palette.border, 1) : Qt::NoPen);
    painter.setBrush(m_fill(palette));
    // Limits the radius to half the height, so a huge value means a pill: 999 on a box 20 high
    // becomes 10.
    const double radius = std::min(m_radius, height() / 2.0);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }

 private:
  PaletteTone m_fill;
  bool m_bordered;
  double m_radius;
};

class StatusDot final : public QWidget {
 public:
  explicit StatusDot(PaletteRole color) : m_color(color) {
    setFixedSize(8, 8);
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ZelkThemeContext::palette().*m_color);
    painter.drawEllipse(rect());
  }

 private:
  PaletteRole m_color;
};

// Plain functions, so that RoundedBox and AccountLabel can take them as tones. Fill and text come
// from the same tint, which keeps the two matched.
QColor accentTintFill(const ZelkPalette& palette) { return profileAccentTint(palette).fill; }
QColor accentTintText(const ZelkPalette& palette) { return profileAccentTint(palette).text; }

QWidget* planBadge(AccountPlan plan) {
  auto* badge = new RoundedBox(accentTintFill, false, 999);
  badge->setObjectName(QStringLiteral("account-profile-subscription"));
  auto* row = new QHBoxLayout(badge);
  row->setContentsMargins(8, 3, 8, 3);
  ZelkTextStyle style = captionStyle();
  style.weight = 600;
  style.letterSpacing = 0.4;
  // Any plan other than pro reads as FREE PLAN.
  row->addWidget(new AccountLabel(plan == AccountPlan::pro ? QStringLiteral("PRO PLAN") : QStringLiteral("FREE PLAN"),
                                  style, PaletteTone(accentTintText)));
  badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return badge;
}

// The profile avatar: the initials in an 80-unit box inside a 96-unit ring.
QWidget* avatarRing(const ProfileAvatar& avatar) {
  // A plain widget that paints nothing itself; it leaves 8 units free on each side of the box, as
  // (96 - 80) / 2 is 8.
  auto* ring = new QWidget();
  ring->setObjectName(QStringLiteral("account-profile-avatar-ring"));
  ring->setFixedSize(96, 96);
  auto* centre = new QVBoxLayout(ring);
  centre->setContentsMargins(0, 0, 0, 0);
  auto* box = new RoundedBox(accentTintFill, false, 8);
  box->setObjectName(QStringLiteral("account-profile-avatar"));
  box->setFixedSize(80, 80);
  auto* inside = new QVBoxLayout(box);
  inside->setContentsMargins(0, 0, 0, 0);
  ZelkTextStyle style = bodyStyle();
  style.weight = 700;
  auto* initials = new AccountLabel(avatar.value, style, PaletteTone(accentTintText));
  initials->setAlignment(Qt::AlignCenter);
  inside->addWidget(initials);
  centre->addWidget(box, 0, Qt::AlignCenter);
  return ring;
}

}  // namespace

ZelkTint profileAccentTint(const ZelkPalette& palette) { return tintOf(palette, palette.accent, 0.16); }

// Blank means empty after trimming, but a usable name or email is passed on untrimmed.
AuthenticationProfileCard profileCardFor(const AccountCloudSnapshot& snapshot) {
  const QString name =
      snapshot.displayName().trimmed().isEmpty() ? QStringLiteral("Local user") : snapshot.displayName();
  // A missing email becomes an empty string for the test, so the dereference is reached only when
  // a value exists.
  const QString email = snapshot.email().value_or(QString()).trimmed().isEmpty() ? kNoEmail : *snapshot.email();
  return AuthenticationProfileCard(name, email, snapshot.plan(), snapshot.primaryIdentity());
}

CompactAvatar::CompactAvatar(const QString& initials, const QString& assistiveLabel, QWidget* parent)
    : QWidget(parent) {
  auto* image = new AccessibleImage();
  image->setAccessibleName(assistiveLabel);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(image);
  auto* holder = new QVBoxLayout(image);
  holder->setContentsMargins(0, 0, 0, 0);
  auto* box = new RoundedBox(&ZelkPalette::surface, 1, true, 8);
  box->setObjectName(QStringLiteral("account-profile-avatar-compact"));
  box->setFixedSize(40, 40);
  auto* inside = new QVBoxLayout(box);
  inside->setContentsMargins(0, 0, 0, 0);
  ZelkTextStyle style = captionStyle();
  style.weight = 600;
  auto* text = new AccountLabel(compactAvatarInitials(initials), style, &ZelkPalette::textSecondary);
  text->setAlignment(Qt::AlignCenter);
  inside->addWidget(text);
  holder->addWidget(box);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Reads the label back, so the result is the text after compactAvatarInitials, not the
// constructor's argument. The pointer is not checked for null, so the label must stay a child of
// this widget.
QString CompactAvatar::initials() const { return findChild<AccountLabel*>()->fullText(); }

QString SignInProviderMark::providerIdFor(const QString& serviceId) {
  QString id = serviceId;
  // Cuts the suffix to get the id used for the registry lookup: google-sign-in gives google, and
  // an id without the suffix is unchanged. The call takes out each occurrence, not just one at the
  // end.
  id.remove(QStringLiteral("-sign-in"));
  return id;
}

SignInProviderMark::SignInProviderMark(const QString& serviceId, const QString& label, const QString& icon,
                                       QWidget* parent)
    : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Judges the theme by the lightness of its background at build time; the asset is not chosen
  // again when the theme changes.
  const bool dark = ZelkThemeContext::palette().background.lightnessF() < 0.5;
  const ProviderIconEntry entry = ProviderIconRegistry::standard().resolveForSurface(providerIdFor(serviceId), dark);
  // A dark theme takes the dark asset and falls back to the light one. A light theme looks only at
  // the light asset, so an entry with just a dark one gets the plain icon.
  const std::optional<QString> asset = dark && entry.assetDark() ? entry.assetDark() : entry.assetLight();
  if (asset) {
    auto* image = new AccessibleImage();
    image->setAccessibleName(label + QStringLiteral(" icon"));
    auto* holder = new QVBoxLayout(image);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(new BrandLogo(*asset, 20, 20, icon));
    outer->addWidget(image);
  } else {
    outer->addWidget(new AccountIcon(icon, 20, &ZelkPalette::textSecondary));
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool SignInProviderMark::showsBrandLogo() const { return findChild<BrandLogo*>() != nullptr; }

SignInMethodRow::SignInMethodRow(const Fields& fields, QWidget* parent)
    : QWidget(parent), m_label(fields.label), m_detail(fields.detail) {
  const bool connected = fields.state == AccountCloudConnectionState::connected;
  // Primary wins over the connection word, while the colour follows the connection alone: a
  // primary method that is connected reads Primary beside a dot in the success colour, and one
  // that is not gets the muted colour.
  m_status = fields.primary ? QStringLiteral("Primary")
                            : (connected ? QStringLiteral("Connected") : QStringLiteral("Not connected"));
  m_statusColor = connected ? &ZelkPalette::success : &ZelkPalette::textMuted;

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 3, 0, 3);
  row->setSpacing(0);
  const QString detail = fields.detail.value_or(QString()).trimmed();
  // An email method with a non-blank detail shows an avatar made from its first character, and the
  // others get the provider mark. The trimmed copy keeps a leading space from becoming the
  // initial: " box" passes on "b".
  if (fields.serviceId == QLatin1String("email-sign-in") && !detail.isEmpty()) {
    row->addWidget(new CompactAvatar(detail.left(1), fields.label + QStringLiteral(" account ") + detail));
  } else {
    row->addWidget(new SignInProviderMark(fields.serviceId, fields.label, fields.icon));
  }
  row->addSpacing(8);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(0);
  ZelkTextStyle labelStyle = captionStyle();
  labelStyle.weight = 600;
  texts->addWidget(new AccountLabel(fields.label, labelStyle, &ZelkPalette::textSecondary));
  if (fields.detail) {
    texts->addSpacing(4);
    texts->addWidget(new AccountLabel(*fields.detail, captionStyle(), &ZelkPalette::textMuted));
  }
  row->addLayout(texts, 1);
  row->addSpacing(4);
  row->addWidget(new StatusDot(m_statusColor));
  row->addSpacing(4);
  // The dot keeps the status colour; the word takes its text tone, since the
  // plain success green falls short as text on a light card.
  auto* word = new AccountLabel(m_status, captionStyle(),
                                connected ? PaletteTone(successText) : PaletteTone(&ZelkPalette::textMuted));
  word->setObjectName(QStringLiteral("account-sign-in-method-status"));
  row->addWidget(word);
}

OutlinedButton::OutlinedButton(const QString& label, const QString& icon, std::function<void()> action, QWidget* parent)
    : QPushButton(label, parent), m_icon(icon) {
  setFixedHeight(44);
  setIconSize(QSize(20, 20));
  setEnabled(static_cast<bool>(action));
  // The enabled test above has to come first, since moving the action into the lambda can leave it
  // empty. Without an action the button stays disabled and unconnected.
  if (action) connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  applyColors();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &OutlinedButton::applyColors);
}

// The icon and the style sheet hold fixed colours, so the constructor calls this once and each
// theme change calls it again.
void OutlinedButton::applyColors() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  if (!m_icon.isEmpty()) setIcon(ZelkIcons::icon(m_icon, palette.textPrimary, 20));
  // The hover colour is written with its alpha part, as the plain name() form would drop the 5 %
  // opacity and give a solid fill.
  setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; "
                               "border-radius: 8px; padding: 0 12px; }"
                               "QPushButton:hover { background: %3; }")
                    .arg(palette.textPrimary.name(), palette.border.name(),
                         withAlpha(palette.textPrimary, 0.05).name(QColor::HexArgb)));
}

AuthenticationProfileCardView::AuthenticationProfileCardView(const AccountCloudSnapshot& snapshot,
                                                             std::function<void()> addSignInMethod,
                                                             std::function<void()> editProfile, QWidget* parent)
    : QWidget(parent) {
  const AuthenticationProfileCard card = profileCardFor(snapshot);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->setAlignment(Qt::AlignTop);
  m_profile = buildProfileColumn(card, std::move(editProfile));
  row->addWidget(m_profile, 0, Qt::AlignTop);
  m_methods = buildMethodsPanel(snapshot, card, std::move(addSignInMethod));
  row->addWidget(m_methods, 1, Qt::AlignTop);
}

QSize AuthenticationProfileCardView::minimumSizeHint() const {
  // Room for both columns' whole texts: the profile has 40 % of the width
  // beside the gap, the sign-in methods the rest.
  const double profile = m_profile->sizeHint().width() / 0.4;
  // A profile 200 wide needs 200 / 0.4 = 500 and methods 330 wide need 330 / 0.6 = 550. The larger
  // plus the gap gives 562, and the resize handler then splits 550 into 220 and 330.
  const double methods = m_methods->sizeHint().width() / 0.6;
  return {static_cast<int>(std::ceil(std::max(profile, methods))) + 12, QWidget::minimumSizeHint().height()};
}

// Sets only the profile's width; the methods panel has stretch 1 and gets the rest. At a width of
// 512 the profile gets 200. The 12 must match the row spacing set in the constructor and the 12
// added in minimumSizeHint.
void AuthenticationProfileCardView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The profile takes 40 % of the width beside the 12-unit gap.
  m_profile->setFixedWidth(static_cast<int>((width() - 12) * 0.4));
}

QWidget* AuthenticationProfileCardView::buildProfileColumn(const AuthenticationProfileCard& card,
                                                           std::function<void()> editProfile) {
  auto* column = new QWidget();
  column->setObjectName(QStringLiteral("account-auth-profile-column"));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(avatarRing(ProfileAvatar{ProfileAvatarKind::initials, card.avatarInitials()}), 0, Qt::AlignHCenter);
  layout->addSpacing(8);
  ZelkTextStyle nameStyle = bodyStyle();
  nameStyle.weight = 600;
  auto* name = new AccountLabel(card.displayName(), nameStyle, &ZelkPalette::textSecondary);
  name->setObjectName(QStringLiteral("account-profile-name"));
  name->setAlignment(Qt::AlignHCenter);
  layout->addWidget(name);
  layout->addSpacing(4);
  auto* email = new AccountLabel(card.email(), captionStyle(), &ZelkPalette::textSecondary);
  email->setObjectName(QStringLiteral("account-profile-email"));
  email->setAlignment(Qt::AlignHCenter);
  layout->addWidget(email);
  layout->addSpacing(8);
  layout->addWidget(planBadge(card.plan()), 0, Qt::AlignHCenter);
  layout->addSpacing(12);
  layout->addWidget(new OutlinedButton(QStringLiteral("Edit Profile"), ZelkIcons::kSettings, std::move(editProfile)));
  return column;
}

QWidget* AuthenticationProfileCardView::buildMethodsPanel(const AccountCloudSnapshot& snapshot,
                                                          const AuthenticationProfileCard& card,
                                                          std::function<void()> addSignInMethod) {
  auto* panel = new RoundedBox(&ZelkPalette::surface, 1, true, 8);
  panel->setObjectName(QStringLiteral("account-auth-methods-panel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(0);
  ZelkTextStyle heading = captionStyle();
  heading.letterSpacing = 0.6;
  column->addWidget(new AccountLabel(QStringLiteral("SIGN IN METHODS"), heading, PaletteTone(accentText)));
  column->addSpacing(4);
  auto* lead = new AccountLabel(QStringLiteral("Manage how you sign in to your account"), captionStyle(),
                                &ZelkPalette::textMuted, AccountLabel::Lines::wrap);
  column->addWidget(lead);
  column->addSpacing(8);
  // An empty optional equals no service id, so without a connected sign-in service no row is
  // marked primary.
  const std::optional<QString> primaryId = snapshot.connectedSignInServiceId();
  for (const AccountCloudService& service : snapshot.services()) {
    if (service.group != AccountCloudServiceGroup::signIn) continue;
    // Filled by position: id, icon, label, state, primary, detail. Icon and label are both
    // strings, so swapping them would compile and show the wrong text.
    SignInMethodRow::Fields fields{service.id,    signInIconFor(service.id), methodLabelFor(service),
                                   service.state, primaryId == service.id,   std::nullopt};
    // Only the primary row gets a detail line, which is also what lets an email row show the
    // letter avatar. The snapshot's email is used unless it is blank; then the card's email,
    // already replaced by the substitute text, takes its place.
    if (fields.primary) {
      const QString email = snapshot.email().value_or(QString());
      fields.detail = email.trimmed().isEmpty() ? card.email() : email;
    }
    auto* row = new SignInMethodRow(fields);
    row->setObjectName(QStringLiteral("account-sign-in-method-") + service.id);
    column->addWidget(row);
  }
  column->addSpacing(8);
  column->addWidget(
      // The label's own "+" is the sign: an add icon beside it read "+ +".
      new OutlinedButton(QStringLiteral("+ Add Another Method"), QString(), std::move(addSignInMethod)));
  return panel;
}

}  // namespace zelk::account
