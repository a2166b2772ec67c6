#pragma once
#include <QString>

#include <vector>

namespace zelk::animation {

struct Keyframe {
  double timeSeconds = 0.0;
  double value = 0.0;
};

// One animated property. Keyframes never go back in time; equal times are
// allowed (a step).
class KeyframeTrack {
 public:
  // Throws ArgumentError when a keyframe comes before the one ahead of it.
  KeyframeTrack(QString property, std::vector<Keyframe> keyframes);

  const QString& property() const { return m_property; }
  const std::vector<Keyframe>& keyframes() const { return m_keyframes; }

 private:
  QString m_property;
  std::vector<Keyframe> m_keyframes;
};

struct AnimationClip {
  QString name;
  double durationSeconds = 0.0;
  std::vector<KeyframeTrack> tracks;
};

// The built-in sample clip; built on first read.
class DemoAnimation {
 public:
  static const AnimationClip& bounce();
};

}  // namespace zelk::animation
