#include "project_store/persistence/session_closes.h"

#include <vector>

namespace zelk {

namespace {

struct UnderWay {
  ProjectPackage package;
  SharedFuture<void> close;
};

std::vector<UnderWay>& underWay() {
  static std::vector<UnderWay> closes;
  return closes;
}

void forgetEnded() {
  std::erase_if(underWay(), [](const UnderWay& earlier) { return earlier.close.isCompleted(); });
}

bool samePackage(const ProjectPackage& a, const ProjectPackage& b) {
  return a.projectId() == b.projectId() || a.root() == b.root();
}

}  // namespace

void SessionCloses::track(const ProjectPackage& package, SharedFuture<void> close) {
  forgetEnded();
  underWay().push_back(UnderWay{package, std::move(close)});
}

QCoro::Task<void> SessionCloses::settled(ProjectPackage package) {
  // Copies: the closes awaited may end, and others begin, meanwhile.
  std::vector<SharedFuture<void>> closes;
  for (const UnderWay& entry : underWay()) {
    if (samePackage(entry.package, package)) closes.push_back(entry.close);
  }
  for (const SharedFuture<void>& close : closes) {
    try {
      co_await close;
    } catch (...) {
      // A close that failed left the session open: the open finds it so.
    }
  }
  forgetEnded();
}

}  // namespace zelk
