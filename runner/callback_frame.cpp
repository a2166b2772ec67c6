/*
 * Builds and reads the hand-over frame byte by byte, so its layout doesn't depend on the machine's
 * byte order.
 */
#include "callback_frame.h"

namespace zelk {

namespace {

void appendUint32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t readUint32(std::string_view bytes) {
  std::uint32_t value = 0;
  // Starts at the most significant byte; the unsigned cast keeps bytes from 0x80 up from being
  // sign-extended.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return value;
}

}  // namespace

std::string encodeCallbackFrame(std::string_view url) {
  std::string frame;
  frame.reserve(kCallbackFrameHeaderSize + url.size() + 1);
  appendUint32(frame, kCallbackFrameKind);
  // The length counts the closing zero: "abc" gives 4, and 12 bytes with the header.
  appendUint32(frame, static_cast<std::uint32_t>(url.size() + 1));
  frame.append(url);
  frame += '\0';
  return frame;
}

CallbackFrameHeader decodeCallbackFrameHeader(std::string_view bytes) {
  return {readUint32(bytes.substr(0, 4)), readUint32(bytes.substr(4, 4))};
}

std::optional<std::string> callbackUrlFromFrame(std::uint32_t kind, std::string_view data) {
  if (kind != kCallbackFrameKind || data.size() < 2) return std::nullopt;
  const auto zero = data.find('\0');
  // Data without a zero byte is taken whole.
  const std::string_view url = zero == std::string_view::npos ? data : data.substr(0, zero);
  if (url.empty()) return std::nullopt;
  return std::string(url);
}

}  // namespace zelk
