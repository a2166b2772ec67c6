// The world board's slots, keyboard moves and drops.
#include "features/worldbuilding/presentation/world_board.h"

#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Collects the reorder calls of a board as pairs of from and to. The callback holds a pointer to
// this object, so a Moves has to be declared before its board and stay where it is.
struct Moves {
  std::vector<std::pair<int, int>> seen;
  std::function<void(int, int)> record() {
    return [this](int from, int to) { seen.emplace_back(from, to); };
  }
};

// Cards with the keys c0, c1 and so on, which end the object names the tests search for. They are
// created without a parent and handed to a board.
std::vector<QWidget*> cards(int count) {
  std::vector<QWidget*> list;
  for (int i = 0; i < count; ++i) {
    const QString key = QStringLiteral("c%1").arg(i);
    list.push_back(new WorldBoardCard(key, key.toUpper(), {}, false, [] {}));
  }
  return list;
}

// Gives null when the board has no such slot, and dropOn uses the pointer unchecked, so callers
// pass only indexes of existing cards.
QWidget* slotOf(WorldBoard& board, int index) {
  return board.findChild<QWidget*>(QStringLiteral("world-board-slot-c%1").arg(index));
}

// Sends a drag carrying `payload` over the slot and drops it; whether the
// slot took it.
bool dropOn(QWidget* slot, const QByteArray& payload) {
  // Both events below only point to this data, so it has to outlive them.
  QMimeData data;
  data.setData(WorldBoard::kCardMimeType, payload);
  const QPoint at = slot->rect().center();
  QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(slot, &enter);
  // Qt delivers no drop to a widget that refused the drag on entry, so none is sent here either.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(slot, &drop);
  return drop.isAccepted();
}

TEST(WorldBoardView, AltArrowKeysMoveTheFocusedCardWithinTheBoard) {
  // A move of nullopt means the callback must not run, either because the card is at that end of
  // the board or because the modifiers do not fit. The keypad modifier may accompany Alt, since
  // some platforms set it for ordinary arrow keys; Control and Shift may not.
  const struct {
    const char* name;
    int card;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::optional<std::pair<int, int>> move;
  } cases[] = {
      {"first card earlier", 0, Qt::Key_Left, Qt::AltModifier, std::nullopt},
      {"first card later", 0, Qt::Key_Right, Qt::AltModifier, std::pair(0, 1)},
      {"down is later", 1, Qt::Key_Down, Qt::AltModifier, std::pair(1, 2)},
      {"up is earlier", 1, Qt::Key_Up, Qt::AltModifier, std::pair(1, 0)},
      {"last card later", 2, Qt::Key_Right, Qt::AltModifier, std::nullopt},
      {"keypad arrow", 2, Qt::Key_Left, Qt::AltModifier | Qt::KeypadModifier, std::pair(2, 1)},
      {"with Control", 0, Qt::Key_Right, Qt::AltModifier | Qt::ControlModifier, std::nullopt},
      {"with Shift", 0, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, std::nullopt},
      {"without Alt", 0, Qt::Key_Right, Qt::NoModifier, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Moves moves;
    // A new board and recorder for each case, so a recorded move can stem only from this case's
    // key.
    WorldBoard board({QStringLiteral("Faction"), {}, {}, {}, moves.record()}, cards(3));
    board.show();
    auto* card = board.findChild<WorldBoardCard*>(QStringLiteral("world-board-card-c%1").arg(c.card));
    ASSERT_NE(card, nullptr);
    // The key reaches the card that holds the focus.
    QTest::keyClick(card, c.key, c.modifiers);
    if (c.move) {
      // One key press must report exactly one move.
      ASSERT_EQ(moves.seen.size(), 1u);
      EXPECT_EQ(moves.seen.front(), *c.move);
    } else {
      EXPECT_TRUE(moves.seen.empty());
    }
  }
}

TEST(WorldBoardView, DropsMoveCardsOfTheSameBoardOnly) {
  Moves moves;
  WorldBoard board({QStringLiteral("Lore Notes"), {}, {}, {}, moves.record()}, cards(3));
  WorldBoard other({QStringLiteral("Locations"), {}, {}, {}, [](int, int) {}}, cards(3));
  EXPECT_EQ(slotOf(board, 0)->accessibleDescription(), QStringLiteral("Alt+arrow keys move this card"));

  EXPECT_FALSE(dropOn(slotOf(board, 0), board.dragPayload(0))) << "own slot";
  // Both boards hold cards with the keys c0 to c2, so a matching card key is not enough: the
  // payload has to tell the boards apart.
  EXPECT_FALSE(dropOn(slotOf(board, 2), other.dragPayload(0))) << "card of another board";
  EXPECT_FALSE(dropOn(slotOf(board, 2), QByteArray("garbage")));
  EXPECT_TRUE(moves.seen.empty());
  EXPECT_TRUE(dropOn(slotOf(board, 2), board.dragPayload(0)));
  EXPECT_TRUE(dropOn(slotOf(board, 0), board.dragPayload(2)));
  // The board reports a move and leaves its cards where they are. That is why the second drop,
  // card 2 onto slot 0, still counts in the original order and gives 2 to 0.
  EXPECT_EQ(moves.seen, (std::vector<std::pair<int, int>>{{0, 2}, {2, 0}}));

  // One card: nothing to move to by key or by drop.
  Moves single;
  WorldBoard lone({QStringLiteral("Faction"), {}, {}, {}, single.record()}, cards(1));
  lone.show();
  // The only card is both first and last, so neither direction has a target.
  QTest::keyClick(lone.findChild<WorldBoardCard*>(), Qt::Key_Right, Qt::AltModifier);
  QTest::keyClick(lone.findChild<WorldBoardCard*>(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_FALSE(dropOn(slotOf(lone, 0), lone.dragPayload(0)));
  EXPECT_TRUE(single.seen.empty());
}

TEST(WorldBoardView, SlotsAddCardAndEmptyState) {
  // One counter serves the boards below: the click on the empty board brings it to 1, the click on
  // the add card to 2.
  int adds = 0;
  const auto add = [&adds] { ++adds; };

  WorldBoard empty({QStringLiteral("Faction"), QStringLiteral("Belum ada faksi."), QStringLiteral("Add the first faction"),
                    add, {}},
                   {});
  empty.show();
  // An empty board offers a first slot named after the board's key, and clicking it runs the same
  // add action as an add card.
  auto* first = empty.findChild<QWidget*>(QStringLiteral("world-board-first-slot-Faction"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), WorldBoard::kSlotWidth);
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(adds, 1);

  // Without a reorder action the slot is the card itself; the add card
  // follows the cards.
  WorldBoard plain({QStringLiteral("Locations"), {}, {}, add, {}}, cards(2));
  plain.show();
  // The search is by card type as well as by name, so it fails if a separate slot widget carries
  // the name.
  EXPECT_NE(plain.findChild<WorldBoardCard*>(QStringLiteral("world-board-slot-c1")), nullptr);
  auto* addCard = plain.findChild<QWidget*>(QStringLiteral("world-board-add-Locations"));
  ASSERT_NE(addCard, nullptr);
  QTest::mouseClick(addCard, Qt::LeftButton);
  EXPECT_EQ(adds, 2);

  // Children that are not cards stand one under another, with no add card.
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("relation-row"));
  // Both an add and a reorder action are given, so the missing add card is due to the kind of
  // child alone.
  WorldBoard rows({QStringLiteral("Relationship Map"), {}, QStringLiteral("Add"), add, [](int, int) {}}, {row});
  EXPECT_EQ(rows.findChild<QWidget*>(QStringLiteral("world-board-add-Relationship Map")), nullptr);
  // The row sits directly in the board with no slot between, and as its child it is deleted with
  // it.
  EXPECT_EQ(row->parentWidget(), &rows);
}

}  // namespace
}  // namespace zelk
