#pragma once
// An image location from project data: a web address or a file path. Web
// addresses are recognised but never fetched: the locations come from rows an
// imported archive can plant, and a fetch would contact whatever host they
// name.
#include <QString>

namespace zelk {

// "http://" or "https://" at the start (ASCII case ignored); a file named
// "httpfoo.png" is a file.
bool isWebAddress(const QString& location);

}  // namespace zelk
