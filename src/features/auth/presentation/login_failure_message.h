#pragma once
#include <QString>

#include <exception>

namespace zelk {

// The sentence the login screen shows for a failed sign-in; decided by the
// error's code alone.
QString loginFailureMessage(const std::exception_ptr& error);

}  // namespace zelk
