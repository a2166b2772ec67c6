#pragma once
// The one state the cinema screens share: whether the preview plays. It
// lives as long as the container, so it survives leaving and re-entering
// the screens; nothing shows or saves it.
#include "core/state/notifier.h"

namespace zelk {

struct CinemaState {
  bool isPlaying = false;

  CinemaState copyWith(bool playing) const { return CinemaState{playing}; }
  bool operator==(const CinemaState&) const = default;
};

class CinemaController final : public Notifier<CinemaState> {
 public:
  CinemaState build() override { return {}; }
  void togglePlayback() { setState(state().copyWith(!state().isPlaying)); }
};

inline const NotifierProvider<CinemaController> cinemaProvider{"cinemaProvider"};

}  // namespace zelk
