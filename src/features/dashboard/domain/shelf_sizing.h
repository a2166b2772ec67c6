#pragma once
// How many covers the recent-project shelf shows in a body of a given size,
// and how wide each is.
namespace zelk {

struct ShelfSizing {
  static constexpr double kCaptionSpace = 34;
  static constexpr double kGap = 12;
  static constexpr double kMinBookWidth = 64;
  static constexpr double kMaxBookWidth = 150;

  double bookWidth = 0;
  double slotWidth = 0;  // the book width, or the whole body when narrower
  int count = 1;

  static ShelfSizing compute(double width, double height);
};

}  // namespace zelk
