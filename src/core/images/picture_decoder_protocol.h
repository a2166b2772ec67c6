#pragma once
// What the app and its picture decoder (picture_decoder/, a program of its
// own) say to each other over one stream socket, the decoder's standard
// input and output. Both are built from this tree at once, so the words are
// plain native integers.
//
//   decoder → app  kReady, once started and locked down
//   app → decoder  u64 the file's size when opened (a hint), then chunks:
//                  u32 length and that many bytes, a length of 0 ending them
//   decoder → app  i32 width, i32 height the picture declares; 0 × 0: none
//   app → decoder  i32 width, i32 height to make; 0 × 0: none wanted
//   decoder → app  ImageHeader, then `bytes` bytes of pixels, rows as QImage
//                  lays them out; a width of 0: the decode failed
//
// The decoder then waits for the next picture. Anything else (a word that
// does not come in time, a decoder that ends) ends the decoder.
#include <cstdint>

namespace zelk::pictures::protocol {

inline constexpr char kReady = 'R';

struct ImageHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t format = 0;  // QImage::Format, never an indexed one
  std::int32_t bytesPerLine = 0;
  std::int64_t bytes = 0;
  // The decoder's resident memory at its peak while it took in and decoded
  // this picture, above what it held before.
  std::int64_t peakGrowth = 0;
};

}  // namespace zelk::pictures::protocol
