/*
 * Recognises callback addresses and takes their queries apart. uriFromArguments hands out an
 * address only after parse has accepted it, and parse reads its fields through the same
 * queryParameter that callers can use for other keys. Parameters are split while still encoded, so
 * an encoded "&" or "=" inside a value does not cut it short.
 */
#include "core/auth/oauth_callback_router.h"

namespace zelk {

namespace {

QString formDecode(QString text) {
  // Plus signs are replaced before percent-decoding, so "a%2Bb+c" gives "a+b c"; the other order
  // would turn the encoded plus into a space as well.
  text.replace(QLatin1Char('+'), QLatin1Char(' '));
  return QUrl::fromPercentEncoding(text.toUtf8());
}

std::optional<QString> trimmedParameter(const QUrl& uri, const QString& name) {
  const std::optional<QString> value = OAuthCallbackRouter::queryParameter(uri, name);
  if (!value) return std::nullopt;
  const QString trimmed = value->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

std::optional<QString> OAuthCallbackRouter::queryParameter(const QUrl& uri, const QString& name) {
  const QString query = uri.query(QUrl::FullyEncoded);
  if (query.isEmpty()) return std::nullopt;
  for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    const QString key = formDecode(equals < 0 ? pair : pair.left(equals));
    // The cut is at the first "=", so "state=a=b" yields "a=b". A key without "=" counts as
    // present with a null string, which trimmedParameter then reports as none.
    if (key == name) return equals < 0 ? QString() : formDecode(pair.mid(equals + 1));
  }
  return std::nullopt;
}

std::optional<OAuthCallbackEnvelope> OAuthCallbackRouter::parse(const QUrl& uri) {
  if (!uri.isValid() || uri.isRelative()) return std::nullopt;
  if (uri.scheme().compare(kScheme, Qt::CaseInsensitive) != 0) return std::nullopt;
  if (uri.host().compare(QLatin1String("oauth"), Qt::CaseInsensitive) != 0) return std::nullopt;
  if (uri.path(QUrl::FullyEncoded) != QLatin1String("/callback")) return std::nullopt;
  if (!uri.userInfo().isEmpty() || uri.hasFragment()) return std::nullopt;
  const QString query = uri.query(QUrl::FullyEncoded);
  // A query made up of "&" separators alone counts as no query.
  if (query.split(QLatin1Char('&'), Qt::SkipEmptyParts).isEmpty()) return std::nullopt;
  return OAuthCallbackEnvelope{uri, trimmedParameter(uri, QStringLiteral("code")),
                               trimmedParameter(uri, QStringLiteral("state")),
                               trimmedParameter(uri, QStringLiteral("error")),
                               trimmedParameter(uri, QStringLiteral("error_description"))};
}

std::optional<QUrl> OAuthCallbackRouter::uriFromArguments(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (!argument.startsWith(kArgumentPrefix)) continue;
    const QUrl uri(argument.mid(kArgumentPrefix.size()), QUrl::StrictMode);
    if (!uri.isValid() || !parse(uri)) return std::nullopt;
    return uri;
  }
  return std::nullopt;
}

}  // namespace zelk
