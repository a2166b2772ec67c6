#pragma once
// Pictures in a format of the tests' own, whose decoder records where and
// at what size each picture was decoded: a test shows that a screen never
// decodes on the UI thread, and never at a size it does not draw.
#include <QByteArray>
#include <QSize>
#include <QThread>

#include <vector>

namespace zelk::testing {

struct RecordedDecode {
  bool onUiThread = false;
  QSize declared;
  QSize decoded;
};

// Adds the format to the image readers of this process; once is enough,
// later calls do nothing.
void installRecordingPictureFormat();

// The bytes of a picture declaring `size` pixels, cheap at any size: the
// decoder draws a plain colour.
QByteArray recordingPicture(QSize size);

// The decodes since the last call, taken from the record.
std::vector<RecordedDecode> takeRecordedDecodes();

// While held, every decode of the format waits (on its worker) until the
// hold is released: a screen is seen while its pictures are on their way.
void holdRecordedDecodes(bool held);

}  // namespace zelk::testing
