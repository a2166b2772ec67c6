// The comments panel: what it lists, when it sends, and the time it writes.
#include "features/collaboration/presentation/project_comments_panel.h"
#include "support/scoped_environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ctime>

namespace zelk {
namespace {

struct CommentsPanelProbe {
  std::vector<std::pair<QString, QString>> calls;  // (text handed, field text at that moment)
  ProjectCommentsPanel panel{{}, [this](const QString& text) { calls.emplace_back(text, input()->text()); }};

  QLineEdit* input() const { return panel.findChild<QLineEdit*>(QStringLiteral("project-comments-input")); }
  QToolButton* send() const { return panel.findChild<QToolButton*>(QStringLiteral("project-comments-send")); }
};

TEST(ProjectCommentsPanelTest, AnEmptyListSaysSoAboveTheInput) {
  CommentsPanelProbe probe;
  auto* empty = probe.panel.findChild<QLabel*>(QStringLiteral("project-comments-empty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), QStringLiteral("No comments yet"));
  EXPECT_TRUE(empty->isVisibleTo(&probe.panel));
  EXPECT_EQ(probe.input()->placeholderText(), QStringLiteral("Add a comment…"));
  EXPECT_FALSE(probe.send()->icon().isNull());
}

TEST(ProjectCommentsPanelTest, OnlyTheSendButtonSendsTheTrimmedTextBeforeTheFieldEmpties) {
  enum class Via { button, returnKey, enterKey };
  struct Case {
    const char* label;
    const char* typed;
    Via via;
    std::vector<std::pair<QString, QString>> calls;
    const char* fieldAfter;
  };
  const std::vector<Case> cases{
      {"spaces only", "    ", Via::button, {}, "    "},
      {"a padded word", "  hello  ", Via::button, {{"hello", "  hello  "}}, ""},
      {"return does not send", "hello", Via::returnKey, {}, "hello"},
      {"enter does not send", "hello", Via::enterKey, {}, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CommentsPanelProbe probe;
    probe.panel.show();
    probe.input()->setText(QString::fromUtf8(c.typed));
    switch (c.via) {
      case Via::button: probe.send()->click(); break;
      case Via::returnKey: QTest::keyClick(probe.input(), Qt::Key_Return); break;
      case Via::enterKey: QTest::keyClick(probe.input(), Qt::Key_Enter); break;
    }
    EXPECT_EQ(probe.calls, c.calls);
    EXPECT_EQ(probe.input()->text(), QString::fromUtf8(c.fieldAfter));
  }
}

TEST(ProjectCommentsPanelTest, RowsShowBodyAuthorAndLocalTimeAndTheFieldSurvivesNewLists) {
  CommentsPanelProbe probe;
  probe.input()->setText(QStringLiteral("draft"));
  const DateTime at = DateTime::utcFromFields(2024, 1, 2, 3, 4, 5);
  probe.panel.setComments({{"c-1", "ana", "First!", at}, {"c-2", "me", "Second", at}});
  EXPECT_EQ(probe.input()->text(), QStringLiteral("draft"));
  EXPECT_FALSE(probe.panel.findChild<QLabel*>(QStringLiteral("project-comments-empty"))->isVisibleTo(&probe.panel));
  QWidget* row = probe.panel.findChild<QWidget*>(QStringLiteral("project-comment-c-1"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("project-comment-body"))->text(), QStringLiteral("First!"));
  EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("project-comment-byline"))->text(),
            QStringLiteral("ana · 2024-01-02 03:04:05.000"));
  EXPECT_NE(probe.panel.findChild<QWidget*>(QStringLiteral("project-comment-c-2")), nullptr);
}

// Puts the time zone back once the environment is restored.
struct ZoneReset {
  ~ZoneReset() { ::tzset(); }
};

TEST(ProjectCommentsPanelTest, TheBylineWritesTheLocalTimeWithMicrosecondsOnlyWhenThereAreSome) {
  ZoneReset reset;
  testing::ScopedEnvironment environment;
  environment.set("TZ", "Asia/Jakarta");
  ::tzset();
  struct Case {
    std::int64_t extraMicroseconds;
    const char* byline;
  };
  const DateTime base = DateTime::utcFromFields(2024, 1, 2, 23, 4, 5);
  for (const Case& c : {Case{678'000, "me · 2024-01-03 06:04:05.678"}, Case{678'901, "me · 2024-01-03 06:04:05.678901"},
                        Case{0, "me · 2024-01-03 06:04:05.000"}}) {
    SCOPED_TRACE(c.byline);
    const ProjectComment comment{"local-0", "me", "hi", base.addMicroseconds(c.extraMicroseconds)};
    EXPECT_EQ(ProjectCommentsPanel::byline(comment), QString::fromUtf8(c.byline));
  }
}

}  // namespace
}  // namespace zelk
