#pragma once
// The frame a second start sends to the running instance: kind, length and
// bytes, answered by one acknowledgement byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelk {

// The only kind there is: a sign-in callback URL.
inline constexpr std::uint32_t kCallbackFrameKind = 1;
// Kind and length, each four bytes, least significant first.
inline constexpr std::size_t kCallbackFrameHeaderSize = 8;
// A URL is a few hundred bytes; anything far larger is not a hand-over.
inline constexpr std::uint32_t kMaxCallbackFrameLength = 64 * 1024;
inline constexpr char kCallbackFrameAcknowledged = 1;

struct CallbackFrameHeader {
  std::uint32_t kind = 0;
  std::uint32_t length = 0;
};

// The URL bytes followed by one zero byte, behind the header.
std::string encodeCallbackFrame(std::string_view url);
// `bytes` holds at least kCallbackFrameHeaderSize bytes.
CallbackFrameHeader decodeCallbackFrameHeader(std::string_view bytes);

// The URL a received frame carries: the bytes before the first zero byte.
// Frames of another kind, with fewer than two bytes or an empty URL carry
// none; they are acknowledged all the same.
std::optional<std::string> callbackUrlFromFrame(std::uint32_t kind, std::string_view data);

}  // namespace zelk
