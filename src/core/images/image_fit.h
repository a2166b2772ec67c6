#pragma once

namespace zelk {

// Cover fills the box and crops what overhangs; contain shows the whole
// image inside the box.
enum class ImageFit { cover, contain };

}  // namespace zelk
