#pragma once
#include <QString>
#include <QtGlobal>

namespace zelk::testing {

// The Python interpreter the build found, which ctest hands the tests; plain
// "python3" from PATH when a test runs by hand.
inline QString pythonInterpreter() { return qEnvironmentVariable("ZELK_PYTHON", QStringLiteral("python3")); }

}  // namespace zelk::testing
