/*
 * A plain record of a shot's identity, its timing in seconds and its camera.
 */
#pragma once
#include <QString>

namespace zelk::virtual_production {

struct Shot {
  QString id;
  QString name;
  double startSeconds = 0.0;
  double durationSeconds = 0.0;
  QString cameraId;
};

}  // namespace zelk::virtual_production
