/*
 * Keeps the tour's scene sets and loading checks in two lists, which static registrars fill before
 * main() and the tour reads afterwards. No lock guards them, so registering belongs to the
 * program's start.
 */
#include "support/tour/tour_scenes.h"

#include <QStringList>

namespace zelk::testing {

namespace {

// Function-local, so registrars in any file may run first.
std::vector<TourSceneSet>& sets() {
  static std::vector<TourSceneSet> registered;
  return registered;
}

struct LoadingCheck {
  QString what;
  std::function<bool(QWidget*)> loading;
};

std::vector<LoadingCheck>& loadingChecks() {
  static std::vector<LoadingCheck> registered;
  return registered;
}

}  // namespace

void registerTourSceneSet(TourSceneSet set) { sets().push_back(std::move(set)); }

const std::vector<TourSceneSet>& tourSceneSets() { return sets(); }

void registerTourLoading(const char* what, std::function<bool(QWidget*)> loading) {
  loadingChecks().push_back({QString::fromLatin1(what), std::move(loading)});
}

QStringList tourStillLoading(QWidget* page) {
  QStringList names;
  // Asks every check rather than stopping at the first, so the result names all that is pending;
  // an empty list means nothing is.
  for (const LoadingCheck& check : loadingChecks()) {
    if (check.loading(page)) names << check.what;
  }
  return names;
}

}  // namespace zelk::testing
