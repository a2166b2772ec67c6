#pragma once
// A clip of a scene's timeline as the timeline view shows and moves it, and
// the snapping of a moved start to a tenth of a second.
#include <QString>

#include <optional>

namespace zelk {

struct TimelineClipModel {
  QString id;
  // The value name of its track's type; "action" when the track is unknown.
  QString trackType;
  double startSeconds = 0;
  double durationSeconds = 0;
  QString label;
  std::optional<QString> sourceId;
  QString clipType;
  // JSON text, carried along unchanged.
  QString payload;

  bool operator==(const TimelineClipModel&) const = default;
};

// Start and length of a clip together, so that no caller can pass one for
// the other.
struct ClipTiming {
  double startSeconds = 0;
  double durationSeconds = 0;
  bool operator==(const ClipTiming&) const = default;
};

// The whole number of tenths (halves away from zero) times 0.1, so twelve
// tenths are 1.2000000000000002: that is the value stored.
double snapSeconds(double value);

}  // namespace zelk
