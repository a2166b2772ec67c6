// The comments screen keeps what is added while it is open: trimmed texts,
// ids counted from 0, the author "me" and the clock's UTC time.
#include "app/shell/collaboration_comments_screen.h"
#include "features/collaboration/presentation/project_comments_panel.h"
#include "support/fake_clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zelk {
namespace {

TEST(CollaborationComments, AddedCommentsAreNumberedAndTrimmed) {
  // Declared before the screen, which is given its address and reads it on each added comment.
  testing::FakeClock clock;
  CollaborationCommentsScreen screen({}, &clock);
  auto* input = screen.findChild<QLineEdit*>(QStringLiteral("project-comments-input"));
  auto* send = screen.findChild<QToolButton*>(QStringLiteral("project-comments-send"));
  ASSERT_NE(screen.findChild<QLabel*>(QStringLiteral("project-comments-empty")), nullptr);
  EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("project-comments-empty"))->text(), "No comments yet");

  for (const char* typed : {"  first  ", "   ", "second", "", "\tthird\n"}) {
    input->setText(QString::fromUtf8(typed));
    send->click();
    // Advances after blank inputs as well, so the five rounds take 5000 ms in all.
    clock.advanceMilliseconds(1000);
  }
  ASSERT_EQ(screen.comments().size(), 3u) << "blank inputs add nothing";
  const char* texts[] = {"first", "second", "third"};
  for (std::size_t i = 0; i < 3; ++i) {
    const ProjectComment& comment = screen.comments()[i];
    // Ids count stored comments, not clicks: "second" is the third input but gets `local-1`.
    EXPECT_EQ(comment.id, QStringLiteral("local-") + QString::number(i));
    EXPECT_EQ(comment.author, "me");
    EXPECT_EQ(comment.body, QString::fromUtf8(texts[i]));
    EXPECT_TRUE(comment.createdAt.isUtc());
  }
  // The first comment was stamped before any advance, so it lies 5 × 1000 ms, or 5,000,000
  // microseconds, behind the clock.
  EXPECT_EQ(screen.comments()[0].createdAt, clock.nowUtc().addMicroseconds(-5'000'000));
  EXPECT_TRUE(input->text().isEmpty());
  // The screen is never shown, so `isVisible` would be false in any case; `isVisibleTo` tells
  // whether the label itself was hidden.
  EXPECT_FALSE(screen.findChild<QLabel*>(QStringLiteral("project-comments-empty"))->isVisibleTo(&screen));
  EXPECT_NE(screen.findChild<QWidget*>(QStringLiteral("project-comment-local-2")), nullptr);
}

}  // namespace
}  // namespace zelk
