#pragma once
// What the program's entry needs from the operating system; one
// implementation per platform, and fakes in tests.
#include "host_interface.h"

#include <functional>
#include <string>

namespace zelk {

class SingleInstance;

class RunnerPlatform {
 public:
  virtual ~RunnerPlatform() = default;

  // Gives a debugging session somewhere to write to.
  virtual void attachConsole() = 0;
  // Makes sign-in callback URLs open this program; false when it could not.
  virtual bool registerCallbackUrlScheme() = 0;
  virtual SingleInstance& singleInstance() = 0;
  // The app's entry, or null with `error` telling why.
  virtual ZelkAppEntry loadApp(std::string& error) = 0;
  // Runs `action` once the app has made its application object, before its
  // event loop handles anything else; `atExit` when the loop ends.
  virtual void whenApplicationRuns(std::function<void()> action, std::function<void()> atExit) = 0;
};

}  // namespace zelk
