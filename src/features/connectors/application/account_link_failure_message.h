#pragma once
#include <QString>

#include <exception>

namespace zelk {

// One sentence for a failed sign-in provider link; an AuthException's code
// picks the reason, any other error gives the sentence without one.
QString accountLinkFailureMessage(const QString& providerName, const std::exception_ptr& error);

}  // namespace zelk
