/*
 * Checks keyframe order once, at construction, and builds a sample clip on first use.
 */
#include "core/animation/keyframe_track.h"

#include "core/errors.h"

namespace zelk::animation {

KeyframeTrack::KeyframeTrack(QString property, std::vector<Keyframe> keyframes)
    : m_property(std::move(property)), m_keyframes(std::move(keyframes)) {
  // Starts at 1 so that each keyframe has a predecessor; empty and single lists pass. Times 0, 1,
  // 1 pass, while 0, 2, 1 throw at i = 2.
  for (size_t i = 1; i < m_keyframes.size(); ++i) {
    if (m_keyframes[i].timeSeconds < m_keyframes[i - 1].timeSeconds) {
      throw ArgumentError(QStringLiteral("keyframes must be sorted by time"));
    }
  }
}

const AnimationClip& DemoAnimation::bounce() {
  static const AnimationClip kBounce{
      QStringLiteral("bounce"),
      2.0,
      {KeyframeTrack(QStringLiteral("scale"), {{0.0, 1.0}, {1.0, 1.5}, {2.0, 1.0}}),
       KeyframeTrack(QStringLiteral("rotation"), {{0.0, 0.0}, {2.0, 360.0}})}};
  return kBounce;
}

}  // namespace zelk::animation
