#pragma once
// The AUTHENTICATION card's content: the profile on the left, the sign-in
// methods on the right. It changes nothing itself; its two buttons run the
// actions its owner gives.
#include "design_system/zelk_text_colours.h"
#include "features/account/presentation/account_center_text.h"
#include "features/connectors/domain/account_cloud_snapshot.h"
#include "features/connectors/domain/authentication_profile_card.h"

#include <QPushButton>

#include <functional>

namespace zelk::account {

// The card's record of the snapshot. A name or e-mail that is missing or
// blank reads "Local user" or "No email on this local session", which the
// record would otherwise refuse.
AuthenticationProfileCard profileCardFor(const AccountCloudSnapshot& snapshot);

// The plan badge's and the large avatar's accent tint: its fill, and the
// accent tone its text takes there.
ZelkTint profileAccentTint(const ZelkPalette& palette);

// Up to two initials in a small box; the whole is one labelled image.
class CompactAvatar final : public QWidget {
  Q_OBJECT

 public:
  CompactAvatar(const QString& initials, const QString& assistiveLabel, QWidget* parent = nullptr);
  QString initials() const;
};

// A sign-in service's mark: the connector registry's image where it ships
// one, else the row's icon.
class SignInProviderMark final : public QWidget {
  Q_OBJECT

 public:
  SignInProviderMark(const QString& serviceId, const QString& label, const QString& icon, QWidget* parent = nullptr);
  // The registry's provider behind a sign-in service id.
  static QString providerIdFor(const QString& serviceId);
  bool showsBrandLogo() const;
};

class SignInMethodRow final : public QWidget {
  Q_OBJECT

 public:
  struct Fields {
    QString serviceId;
    QString icon;
    QString label;
    AccountCloudConnectionState state = AccountCloudConnectionState::notConnected;
    bool primary = false;
    std::optional<QString> detail;
  };

  explicit SignInMethodRow(const Fields& fields, QWidget* parent = nullptr);
  const QString& statusText() const { return m_status; }
  PaletteRole statusColor() const { return m_statusColor; }
  const std::optional<QString>& detail() const { return m_detail; }
  QString label() const { return m_label; }

 private:
  QString m_label;
  QString m_status;
  PaletteRole m_statusColor;
  std::optional<QString> m_detail;
};

class OutlinedButton final : public QPushButton {
  Q_OBJECT

 public:
  OutlinedButton(const QString& label, const QString& icon, std::function<void()> action, QWidget* parent = nullptr);

 private:
  void applyColors();
  QString m_icon;
};

class AuthenticationProfileCardView final : public QWidget {
  Q_OBJECT

 public:
  AuthenticationProfileCardView(const AccountCloudSnapshot& snapshot, std::function<void()> addSignInMethod,
                                std::function<void()> editProfile, QWidget* parent = nullptr);
  // As wide as the profile and the sign-in methods need for their whole
  // texts side by side; a narrower place would cut them.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildProfileColumn(const AuthenticationProfileCard& card, std::function<void()> editProfile);
  QWidget* buildMethodsPanel(const AccountCloudSnapshot& snapshot, const AuthenticationProfileCard& card,
                             std::function<void()> addSignInMethod);

  QWidget* m_profile = nullptr;
  QWidget* m_methods = nullptr;
};

}  // namespace zelk::account
