#pragma once

#include <QUrl>

namespace zelk {

// Whether a secret (key, token, password) may travel to this address: https anywhere, plain http only to
// this computer, where nobody on the wire can read it.
bool mayCarryCredentials(const QUrl& uri);

}  // namespace zelk
