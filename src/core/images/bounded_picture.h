#pragma once
// Pictures from outside the app (a shared folder, an archive, a file put in
// by hand) decoded within fixed bounds, whatever their name says they are
// and whatever their content does: the bytes are read here, up to a bound,
// and handed to the picture decoder, a program of its own beside the app
// library, which decodes them with no access to any file or address, under a
// bound on its memory and watched for its time. A decoder past a bound is
// ended and another one started; what comes back is checked to be the size
// asked for before a pixel of it is taken in. The decoder picks the format
// from the content, so a file named x.png may be a TIFF or an SVG document.
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace zelk::pictures {

// Far past any photograph a cover or a reference is likely to be, yet a
// file that grows while it is read stops costing here.
inline constexpr qint64 kMaxFileBytes = qint64(256) << 20;
// The largest picture made, at the size asked for (what a picture declares
// may be larger: a JPEG decodes at a half to an eighth of its size).
inline constexpr qint64 kMaxPixels = 50'000'000;
// What a decode may hold beyond the picture's bytes: a 50-megapixel picture
// of a format that decodes only whole, or a 200-megapixel JPEG decoded at an
// eighth. A file of a few hundred bytes may declare 16000 × 16000 pixels, or
// inflate text chunks to gigabytes.
inline constexpr qint64 kDecodeMemoryBytes = qint64(224) << 20;
// The processor time one picture may take in the decoder: a 12-megapixel
// photograph takes a twentieth of it, a 108-megapixel one decoded at an
// eighth a fifth.
inline constexpr int kDecodeCpuMilliseconds = 1500;
// How long the decoder may keep the app waiting for any one answer, however
// little it works meanwhile.
inline constexpr int kDecodeMilliseconds = 4000;
// An SVG document is parsed whole, into a tree several times its size.
inline constexpr qint64 kMaxSvgBytes = qint64(16) << 20;
// What a rendering may draw: a few <use> elements of <use> elements
// multiply a small document into billions of shapes.
inline constexpr qint64 kMaxSvgDrawnElements = 200'000;

// The picture at `path` (links followed, as any read; only a regular file)
// at the size `sizeFor` answers for the size it declares; that size is never
// made larger than declared. A null image when the file cannot be read, is
// no picture, is beyond a bound, or `sizeFor` answers an empty size.
QImage decodeBounded(const QString& path, const std::function<QSize(QSize declared)>& sizeFor);

// What one decode cost the decoder, for tests and benchmarks.
struct DecodeCost {
  // Its resident memory at the peak, above what it held before; none when
  // it was ended before it could say.
  std::optional<qint64> peakGrowth;
};
QImage decodeBounded(const QString& path, const std::function<QSize(QSize declared)>& sizeFor, DecodeCost& cost);

// Tests whose pictures are of a format only their own process knows put a
// decoder of theirs before the picture decoder; it answers none for every
// other picture, which goes on to the picture decoder.
using LocalDecoder = std::function<std::optional<QImage>(const QString& path, const std::function<QSize(QSize)>& sizeFor)>;
void setLocalDecoderForTests(LocalDecoder decoder);

}  // namespace zelk::pictures
