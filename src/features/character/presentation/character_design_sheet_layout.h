#pragma once
// The character's design sheet: two columns from a width of 820 (identity,
// turnaround and traits on the left, twice as wide; portrait and close-up on
// the right), one column below it or when 14-point text would grow beyond
// 21 points. In the workspace's scroll view the height is unbounded, so the
// columns stack their items at their natural heights.
//
// The sheet builds its parts itself, each in a turn of the event loop of its
// own, from the top (identity, portrait) down. Built in one turn, a sheet
// held the window for over 100 ms; and a sheet replaced before it is shown
// (the workspace lays itself out anew once it has its width) builds nothing.
#include <QWidget>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QBoxLayout;

namespace zelk {

struct CharacterDesignSheetLayoutSpec {
  double twoColumnWidth = 820.0;
  int leftFlex = 2;
  int rightFlex = 1;
  double columnGap = 10.0;
  double itemGap = 8.0;
  int identityWeight = 20;
  int turnaroundWeight = 48;
  int traitsWeight = 32;
  int portraitWeight = 80;
  int closeUpWeight = 20;
};

inline constexpr CharacterDesignSheetLayoutSpec kCharacterDesignSheetSpec{};

// Whether a sheet of `width` with text scaled by `textScale` has two columns.
bool characterDesignSheetIsWide(double width, double textScale,
                                const CharacterDesignSheetLayoutSpec& spec = kCharacterDesignSheetSpec);

class CharacterDesignSheetLayout final : public QWidget {
  Q_OBJECT
 public:
  // Makes one part of the sheet; the sheet takes ownership of it.
  using Build = std::function<QWidget*()>;

  // `closeUp` may be empty: the sheet has no close-up card then. The later
  // parts are built only while the sheet exists.
  CharacterDesignSheetLayout(Build identity, Build turnaround, Build traits, Build portrait, Build closeUp,
                             CharacterDesignSheetLayoutSpec spec = kCharacterDesignSheetSpec,
                             QWidget* parent = nullptr);

  bool isTwoColumns() const { return m_twoColumns; }
  // Every part is built and in its place.
  bool isComplete() const { return m_pending.empty(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum Part { identity, turnaround, traits, portrait, closeUp, partCount };

  void take(Part part, const Build& build);
  void buildNext();
  void arrange(bool twoColumns);

  std::array<QWidget*, partCount> m_parts{};
  std::vector<std::pair<Part, Build>> m_pending;
  CharacterDesignSheetLayoutSpec m_spec;
  bool m_twoColumns = false;
  bool m_arranged = false;
};

}  // namespace zelk
