#pragma once
// The screenshot tour's scenes. Each test area registers the scenes of its
// own screens from a `*_tour_scenes.cpp` file beside its tests; only the tour
// executable compiles those files, and it runs every registered set in the
// light and the dark theme.
//
// A set is a fixture (what its scenes run over: packages, providers, an open
// session) and a builder of its scenes over that fixture. The tour makes a
// fresh fixture for each theme, so every theme starts afresh.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace zelk::testing {

// A name as a shared project, a server or a model may write it. Sample data
// of the tour carries it where screens show outside text; the tour fails a
// scene where a label renders it as markup.
inline QString tourHostileName() { return QStringLiteral("<b>Ash</b> & <i>Ember</i>"); }
// What of it a label holds, however it is cut or elided.
inline QString tourHostileMarker() { return QStringLiteral("<b>"); }

struct TourScene {
  // The picture's name, after its set's prefix.
  QString name;
  std::function<QWidget*()> make;
  // The scene is ready to be taken when this holds (and nothing on it is
  // still loading, see registerTourLoading).
  std::function<bool(QWidget*)> ready = [](QWidget*) { return true; };
  // Runs once the picture is taken, while the scene is still shown.
  std::function<void()> after = [] {};
};

class TourFixture {
 public:
  virtual ~TourFixture() = default;
};

struct TourSceneSet {
  // Names the set's test: letters, digits and underscores.
  QString name;
  QString picturePrefix;
  std::function<std::unique_ptr<TourFixture>()> fixture;
  std::function<std::vector<TourScene>(TourFixture&)> scenes;
};

void registerTourSceneSet(TourSceneSet set);
// In registration order, which follows the link order of the files.
const std::vector<TourSceneSet>& tourSceneSets();

// Registers a set when the program starts:
//   const TourScenes<ShellTour> scenes("projects", projectScenes);
// `Fixture` is default-constructible.
template <class Fixture>
struct TourScenes {
  TourScenes(const char* name, std::vector<TourScene> (*build)(Fixture&),
             const char* picturePrefix = "scene-") {
    registerTourSceneSet({QString::fromLatin1(name), QString::fromLatin1(picturePrefix),
                          [] { return std::unique_ptr<TourFixture>(new Fixture); },
                          [build](TourFixture& fixture) { return build(static_cast<Fixture&>(fixture)); }});
  }
};

// What a screen still loads (covers, scans) that a picture must not catch
// half done. An area registers a check for its screens; `loading` answers
// whether anything of theirs inside `page` is still on its way, and the tour
// waits, within a bound, until no check says so before any picture.
void registerTourLoading(const char* what, std::function<bool(QWidget* page)> loading);
// The names of the checks that still see something loading in `page`.
QStringList tourStillLoading(QWidget* page);

struct TourLoading {
  TourLoading(const char* what, std::function<bool(QWidget* page)> loading) {
    registerTourLoading(what, std::move(loading));
  }
};

}  // namespace zelk::testing
