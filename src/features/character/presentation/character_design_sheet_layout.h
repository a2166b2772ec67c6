#pragma once
// The character's design sheet: two columns from a width of 820 (identity,
// turnaround and traits on the left, twice as wide; portrait and close-up on
// the right), one column below it or when 14-point text would grow beyond
// 21 points. In the workspace's scroll view the height is unbounded, so the
// columns stack their items at their natural heights.
#include <QWidget>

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
  // Takes ownership of the views; `closeUp` may be null.
  CharacterDesignSheetLayout(QWidget* identity, QWidget* turnaround, QWidget* traits, QWidget* portrait,
                             QWidget* closeUp, CharacterDesignSheetLayoutSpec spec = kCharacterDesignSheetSpec,
                             QWidget* parent = nullptr);

  bool isTwoColumns() const { return m_twoColumns; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool twoColumns);

  QWidget* m_identity;
  QWidget* m_turnaround;
  QWidget* m_traits;
  QWidget* m_portrait;
  QWidget* m_closeUp;
  CharacterDesignSheetLayoutSpec m_spec;
  bool m_twoColumns = false;
  bool m_arranged = false;
};

}  // namespace zelk
