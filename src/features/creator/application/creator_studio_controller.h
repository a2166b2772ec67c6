#pragma once
// The creator section's one piece of shared state: the chosen workspace
// section and the creator's figures, for the whole run.
#include "core/state/notifier.h"
#include "features/creator/domain/creator_metrics.h"
#include "features/creator/domain/creator_workspace_section.h"

namespace zelk {

struct CreatorStudioState {
  CreatorMetrics metrics;
  CreatorWorkspaceSection section = CreatorWorkspaceSection::myProjects;

  CreatorStudioState copyWith(CreatorWorkspaceSection chosen) const { return {metrics, chosen}; }

  // The built-in sample figures, for tests and pictures.
  static CreatorStudioState sample();
  // All zero, the optional figures absent: what the app shows.
  static CreatorStudioState empty() { return {}; }
};

class CreatorStudioController final : public Notifier<CreatorStudioState> {
 public:
  explicit CreatorStudioController(bool demo = false) : m_demo(demo) {}

  CreatorStudioState build() override {
    return m_demo ? CreatorStudioState::sample() : CreatorStudioState::empty();
  }
  // Choosing the section already chosen still tells the listeners.
  void setSection(CreatorWorkspaceSection section) { setState(state().copyWith(section)); }

 private:
  bool m_demo;
};

// Nothing sets the demo flag: the app shows the empty figures.
inline const NotifierProvider<CreatorStudioController> creatorStudioProvider{"creatorStudioProvider"};

}  // namespace zelk
