#pragma once
// The form of the sign-in callback address "ztalvenor://oauth/callback?…" and
// of the start argument "--oauth-callback=<address>" that carries it.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace zelk {

struct OAuthCallbackEnvelope {
  QUrl uri;
  // Trimmed; none when absent or blank.
  std::optional<QString> code;
  std::optional<QString> state;
  std::optional<QString> error;
  std::optional<QString> errorDescription;
};

class OAuthCallbackRouter {
 public:
  static inline const QString kScheme = QStringLiteral("ztalvenor");
  static inline const QString kRedirectUri = QStringLiteral("ztalvenor://oauth/callback");
  static inline const QString kArgumentPrefix = QStringLiteral("--oauth-callback=");

  // None unless the address is a callback address with a query.
  static std::optional<OAuthCallbackEnvelope> parse(const QUrl& uri);
  // The callback address of the first argument with the prefix; later ones
  // are not looked at.
  static std::optional<QUrl> uriFromArguments(const QStringList& arguments);
  // A query parameter, form-decoded, as received; the first occurrence wins.
  static std::optional<QString> queryParameter(const QUrl& uri, const QString& name);
};

}  // namespace zelk
