// Once the theme is applied, text from outside (a project, a server, a
// model) that starts like HTML shows as the characters it is, in labels and
// in tooltips.
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "support/async/wait_until.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

namespace zelk {
namespace {

// It opens with a tag, so a label or tooltip left on Qt's automatic detection would take it for
// rich text.
const QString kHostile = QStringLiteral("<h1 style=color:red>x</h1><a href=y>z</a><img src=/etc/passwd>");

class PlainTextTest : public ::testing::Test {
 protected:
  // The theme is in place before a test body creates its first widget.
  PlainTextTest() { ZelkThemeContext::instance().apply(lightTheme(ZelkThemeVariant::zelkPurple)); }
  // The tooltip is global to the application, so one left open would reach into the next test.
  ~PlainTextTest() override {
    QToolTip::hideText();
    ZelkThemeContext::instance().reset();
  }
};

TEST_F(PlainTextTest, LabelsLeftToGuessShowPlainTextAndAChosenFormatStays) {
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* guessing = new QLabel(kHostile);
  auto* chosen = new QLabel(QStringLiteral("<b>ours</b>"));
  chosen->setTextFormat(Qt::RichText);
  layout->addWidget(guessing);
  layout->addWidget(chosen);
  page.show();
  // Nobody set a format on this label, and QLabel starts with AutoText, so PlainText here comes
  // from the theme.
  EXPECT_EQ(guessing->textFormat(), Qt::PlainText);
  EXPECT_EQ(chosen->textFormat(), Qt::RichText);
  EXPECT_EQ(guessing->text(), kHostile);
}

TEST_F(PlainTextTest, TooltipsOfWidgetsAndItemsShowTheirTextEscaped) {
  QWidget page;
  page.resize(300, 200);
  auto* layout = new QVBoxLayout(&page);
  auto* button = new QLabel(QStringLiteral("hover"));
  button->setToolTip(kHostile);
  auto* list = new QListWidget;
  auto* item = new QListWidgetItem(QStringLiteral("item"), list);
  item->setToolTip(kHostile + QStringLiteral(" item"));
  layout->addWidget(button);
  layout->addWidget(list);
  page.show();
  ASSERT_TRUE(testing::waitUntil([&] { return page.isVisible(); }));

  // An item's tooltip is asked for through the list's viewport, and visualItemRect() answers in
  // viewport coordinates, so target and point belong together.
  const struct {
    QWidget* target;
    QPoint at;
    QString shown;
  } cases[] = {
      {button, QPoint(2, 2), kHostile},
      {list->viewport(), list->visualItemRect(item).center(), kHostile + QStringLiteral(" item")},
  };
  for (const auto& c : cases) {
    QHelpEvent event(QEvent::ToolTip, c.at, c.target->mapToGlobal(c.at));
    QApplication::sendEvent(c.target, &event);
    // sendEvent() delivers at once, so the text can be read without waiting. It is expected in
    // escaped form, as a tooltip detects rich text too.
    EXPECT_EQ(QToolTip::text(), Qt::convertFromPlainText(c.shown, Qt::WhiteSpaceNormal));
    // Otherwise the next case could read this case's text.
    QToolTip::hideText();
  }
}

}  // namespace
}  // namespace zelk
