#pragma once
// Pictures from outside the app (a shared folder, an archive, a file put in
// by hand) decoded within fixed bounds, whatever their name says they are:
// the decoder picks the format from the content, so a file named x.png may
// be a TIFF or an SVG document. Every decode reads at most a bounded number
// of bytes, through a device that ends there even while the file grows, and
// makes at most a bounded number of pixels, judged from the header before a
// pixel is made. An SVG document is read only up to a smaller size, its
// declared canvas is bounded as a raster picture's size is, and the elements
// its rendering draws (every <use> expanded) are counted before it is drawn,
// into an image no larger than its canvas and the size asked for.
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace zelk::pictures {

// Far past any photograph a cover or a reference is likely to be, yet a
// file that grows while it is read stops costing here.
inline constexpr qint64 kMaxFileBytes = qint64(256) << 20;
// Above any camera or phone photograph (a 50-megapixel phone picture is
// 8160 × 6120); a decode costs memory in proportion, whatever the size
// drawn. A file of a few hundred bytes may declare 16000 × 16000 pixels.
inline constexpr qint64 kMaxPixels = 50'000'000;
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

}  // namespace zelk::pictures
