/*
 * Turns a session into the JSON object kept on disk and back. Both directions take the status
 * names from one table, and reading throws on a bad status or field type, which the disk store
 * answers with no session.
 */
#include "core/auth/auth_session_json.h"

#include "core/json/json.h"

#include <nlohmann/json.hpp>

#include <array>

namespace zelk {

namespace {

// A status needs a row here to survive a save and a load: without one it gets no usable name, and
// fromMap refuses it as unknown.
constexpr std::array<std::pair<AuthStatus, const char*>, 5> kStatusNames{{
    {AuthStatus::checking, "checking"},
    {AuthStatus::authenticated, "authenticated"},
    {AuthStatus::unauthenticated, "unauthenticated"},
    {AuthStatus::guest, "guest"},
    {AuthStatus::offline, "offline"},
}};

Json textOrNull(const std::optional<QString>& text) { return text ? Json(toStd(*text)) : Json(nullptr); }

std::optional<QString> optionalSessionText(const Json& map, const char* key) {
  const auto it = map.find(key);
  // A missing key and a null both read as none, which matches the null that textOrNull writes for
  // an absent value.
  if (it == map.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    throw AuthSessionTypeError(QStringLiteral("Session field \"%1\" is not a string").arg(QLatin1String(key)));
  }
  return toQString(it->get<std::string>());
}

}  // namespace

QString authStatusName(AuthStatus status) {
  for (const auto& [member, name] : kStatusNames) {
    if (member == status) return QLatin1String(name);
  }
  return {};
}

std::optional<AuthStatus> authStatusFromName(const QString& name) {
  for (const auto& [member, text] : kStatusNames) {
    if (name == QLatin1String(text)) return member;
  }
  return std::nullopt;
}

Json AuthSessionJson::toJson(const AuthSession& session) {
  // All four keys are written even when a value is absent: a guest becomes status "guest" and
  // displayName "Guest", with null for userId and email.
  Json json = Json::object();
  json["status"] = toStd(authStatusName(session.status));
  json["displayName"] = textOrNull(session.displayName);
  json["userId"] = textOrNull(session.userId);
  json["email"] = textOrNull(session.email);
  return json;
}

AuthSession AuthSessionJson::fromMap(const Json& map) {
  const auto status = map.find("status");
  if (status == map.end() || !status->is_string()) throw FormatException(QStringLiteral("missing session status"));
  const std::optional<AuthStatus> member = authStatusFromName(toQString(status->get<std::string>()));
  if (!member) throw FormatException(QStringLiteral("unknown session status"));
  AuthSession session;
  session.status = *member;
  session.displayName = optionalSessionText(map, "displayName");
  session.userId = optionalSessionText(map, "userId");
  session.email = optionalSessionText(map, "email");
  return session;
}

}  // namespace zelk
