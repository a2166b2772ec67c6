// How standard Qt widgets look under the theme where the style sheet alone
// gets it wrong.
#include "design_system/zelk_button.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "support/async/blocking_wait.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <functional>

namespace zelk {
namespace {

using testing::near;
using testing::pixelAt;
using testing::renderWidget;

// Each test applies the theme it needs. TearDown also runs after a failed ASSERT has left the body
// early, so no theme leaks into the next test.
class StandardWidgetsStyle : public ::testing::Test {
 protected:
  void TearDown() override { ZelkThemeContext::instance().reset(); }
};

TEST_F(StandardWidgetsStyle, MultiLineFieldsAndItemViewsKeepTheirFill) {
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
    // A pointer to a palette member rather than a colour, because the same case runs against the
    // dark and the light palette.
    QColor ZelkPalette::* fill;
  };
  const std::vector<Case> cases = {
      {"QPlainTextEdit", [] { return new QPlainTextEdit(QStringLiteral("Notes")); }, &ZelkPalette::surfaceRaised},
      {"QTextEdit", [] { return new QTextEdit(QStringLiteral("Notes")); }, &ZelkPalette::surfaceRaised},
      {"QListWidget",
       [] {
         auto* list = new QListWidget;
         list->addItem(QStringLiteral("Aria"));
         return list;
       },
       &ZelkPalette::surface},
      {"QTreeView",
       [] {
         auto* tree = new QTreeView;
         // setModel() takes no ownership, so the view is made the model's parent and both go
         // together.
         auto* model = new QStandardItemModel(tree);
         model->appendRow(new QStandardItem(QStringLiteral("Act I")));
         tree->setModel(model);
         return tree;
       },
       &ZelkPalette::surface},
      {"QTableView",
       [] {
         auto* table = new QTableView;
         auto* model = new QStandardItemModel(1, 1, table);
         table->setModel(model);
         return table;
       },
       &ZelkPalette::surface},
  };
  for (const bool dark : {false, true}) {
    const ZelkThemeData theme = dark ? ZelkTheme::dark() : ZelkTheme::light();
    ZelkThemeContext::instance().apply(theme);
    for (const Case& c : cases) {
      QWidget page;
      auto* layout = new QHBoxLayout(&page);
      QWidget* widget = c.make();
      // The fixed size settles the sample point below: (110, 120) within the widget.
      widget->setFixedSize(220, 140);
      layout->addWidget(widget);
      page.show();
      const QImage image = renderWidget(&page);
      // Below the only row, away from the edge and any scroll bar.
      const QPoint inside = widget->mapTo(&page, QPoint(widget->width() / 2, widget->height() - 20));
      EXPECT_TRUE(near(pixelAt(image, inside.x(), inside.y()), (*theme.palette).*c.fill))
          << c.name << (dark ? " dark: " : " light: ") << pixelAt(image, inside.x(), inside.y()).name().toStdString();
    }

    // A table's headers are part of it, not boxes of their own: below the
    // last row the row header's edge draws no line.
    QTableView table;
    QStandardItemModel cells(1, 1);
    table.setModel(&cells);
    table.resize(220, 140);
    table.show();
    const QImage tableImage = renderWidget(&table);
    const QHeaderView* rows = table.verticalHeader();
    // The last pixel column of the row header, 20 above its lower end and so below the single row.
    const QPoint edge = rows->mapTo(&table, QPoint(rows->width() - 1, rows->height() - 20));
    EXPECT_TRUE(near(pixelAt(tableImage, edge.x(), edge.y()), theme.palette->surface))
        << (dark ? "dark: " : "light: ") << pixelAt(tableImage, edge.x(), edge.y()).name().toStdString();

    // An item being edited shows a filled field, not the row through it.
    QListWidget list;
    list.addItem(QStringLiteral("Aria"));
    // Items of a QListWidget are not editable by default; without this flag editItem() would open
    // no editor.
    list.item(0)->setFlags(list.item(0)->flags() | Qt::ItemIsEditable);
    list.resize(220, 140);
    list.show();
    list.editItem(list.item(0));
    // An item view creates its editor as a child of the viewport. The assertion stops the test
    // before a missing editor is rendered.
    auto* editor = list.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    const QImage image = renderWidget(editor);
    // Near the right end, past the short text, so the sample meets the fill and not a letter.
    const QColor inside = pixelAt(image, editor->width() - 4, editor->height() / 2);
    EXPECT_TRUE(near(inside, theme.palette->surfaceRaised))
        << (dark ? "dark: " : "light: ") << inside.name().toStdString();
  }
}

TEST_F(StandardWidgetsStyle, ItemRowsFollowTheThemesPaddingWithoutOverlapping) {
  ZelkThemeContext::instance().apply(ZelkTheme::light());
  // A list laid out before it was first styled (choosing a row does that).
  QWidget page;
  auto* layout = new QHBoxLayout(&page);
  auto* list = new QListWidget;
  list->addItems({QStringLiteral("Aria"), QStringLiteral("Bram"), QStringLiteral("Ferryman"), QStringLiteral("Bram")});
  list->setCurrentRow(1);
  layout->addWidget(list);
  page.show();
  for (int row = 1; row < list->count(); ++row) {
    const QRect above = list->visualItemRect(list->item(row - 1));
    const QRect rect = list->visualItemRect(list->item(row));
    // QRect::bottom() is top + height - 1, so rows that touch without overlapping differ by
    // exactly one.
    EXPECT_EQ(rect.top(), above.bottom() + 1) << row;
    EXPECT_GE(rect.height(), list->fontMetrics().height() + 8) << row;  // 4 above and below the text
  }
  // Selected or not, a row's text starts at the same place, past the padding.
  const QImage image = renderWidget(list->viewport());
  // Finds the distance from a row's left edge to its first text pixel. The background is sampled
  // in the row itself, near its right end, so the selection colour of row 1 counts as background
  // too. Columns are scanned from the left, with a wide tolerance of 60 so that slight shading is
  // not taken for text. A row without text gives -1.
  const auto firstInk = [&](int row) {
    const QRect rect = list->visualItemRect(list->item(row));
    const QColor background = pixelAt(image, rect.right() - 2, rect.center().y());
    for (int x = rect.left(); x < rect.right(); ++x) {
      for (int y = rect.top(); y <= rect.bottom(); ++y) {
        if (!near(pixelAt(image, x, y), background, 60)) return x - rect.left();
      }
    }
    return -1;
  };
  EXPECT_EQ(firstInk(3), firstInk(1));  // both say "Bram"; the second one is selected
  // Also rules out the case where no text was found in either row: -1 would equal -1 above, but it
  // is less than 6.
  EXPECT_GE(firstInk(3), 6);
}

TEST_F(StandardWidgetsStyle, PushButtonFocusFrameShowsForKeyboardFocusOnly) {
  ZelkThemeContext::instance().apply(ZelkTheme::light());
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* first = new QPushButton(QStringLiteral("Cancel"));
  auto* second = new QPushButton(QStringLiteral("Save"));
  // One button is filled and the other is not, so the frame is checked on a filled button, and its
  // absence on both kinds.
  second->setProperty("zelkVariant", QStringLiteral("filled"));
  layout->addWidget(first);
  layout->addWidget(second);
  window.show();
  window.activateWindow();
  // Focus is only handed out in an active window, so the focus checks below would be unreliable
  // without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Samples one pixel in from the left edge at half height, where a focus frame appears in the
  // primary text colour. Each call renders the button anew, so it shows the state of that moment.
  const auto framed = [&](QPushButton* button) {
    return near(pixelAt(renderWidget(button), 1, button->height() / 2), palette.textPrimary);
  };

  // Opening the window focuses the first button, but no keyboard did.
  ASSERT_TRUE(first->hasFocus());
  EXPECT_FALSE(framed(first));

  QTest::keyClick(&window, Qt::Key_Tab);
  ASSERT_TRUE(second->hasFocus());
  EXPECT_TRUE(framed(second));
  EXPECT_FALSE(framed(first));

  QTest::mouseClick(first, Qt::LeftButton);
  ASSERT_TRUE(first->hasFocus());
  EXPECT_FALSE(framed(first));
  EXPECT_FALSE(framed(second));

  struct Case {
    Qt::FocusReason reason;
    bool frame;
  };
  // Backtab and shortcut count as keyboard focus and draw the frame; mouse and popup do not.
  for (const Case c : {Case{Qt::BacktabFocusReason, true}, Case{Qt::MouseFocusReason, false},
                       Case{Qt::ShortcutFocusReason, true}, Case{Qt::PopupFocusReason, false}}) {
    second->setFocus(c.reason);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(framed(second), c.frame) << c.reason;
    // Focus has to leave the second button between cases: setting it on a widget that already has
    // it brings no new focus event, and the next reason would go untested. The frame must also
    // vanish with the focus.
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(framed(second)) << c.reason;
  }
}

// Disabled, each button variant keeps its shape: the filled one a flat
// fill, the outlined one its outline on the page, the text one nothing but
// its label; the design system's own button takes the filled look.
TEST_F(StandardWidgetsStyle, DisabledButtonsKeepTheirVariantsShape) {
  for (const bool dark : {false, true}) {
    const char* mode = dark ? "dark" : "light";
    const ZelkThemeData theme = dark ? ZelkTheme::dark() : ZelkTheme::light();
    ZelkThemeContext::instance().apply(theme);
    const ZelkPalette& palette = *theme.palette;
    QWidget window;
    // Gives the window a painted page colour, which the text button and the inside of the outlined
    // one are compared with.
    window.setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(&window);
    layout->setSpacing(16);
    const auto button = [&](const QString& variant) {
      auto* made = new QPushButton(QStringLiteral("Off"));
      setButtonVariant(made, variant);
      made->setEnabled(false);
      // At this width the short label stays clear of the sample points at 0 and 6.
      made->setFixedWidth(120);
      layout->addWidget(made);
      return made;
    };
    QPushButton* filled = button(QStringLiteral("filled"));
    QPushButton* outlined = button(QString());
    QPushButton* text = button(QStringLiteral("text"));
    // Nothing disables this button here: built from a label alone, it must already show the
    // disabled fill.
    auto* zelk = new ZelkButton(QStringLiteral("Off"));
    zelk->setFixedWidth(120);
    layout->addWidget(zelk);
    window.show();
    testing::drainEvents();
    const QImage image = renderWidget(&window);
    // Takes x in the widget's own coordinates and reads the pixel from the image of the whole
    // window, so that the page shows through wherever a button paints nothing.
    const auto at = [&](QWidget* widget, int x) {
      const QPoint point = widget->mapTo(&window, QPoint(x, widget->height() / 2));
      return pixelAt(image, point.x(), point.y());
    };
    struct Case {
      const char* name;
      QWidget* widget;
      QColor edge;
      QColor inside;
    };
    // Edge and inside together tell the shapes apart: equal fills for a filled button, outline
    // then page for the outlined one, page twice for the text one.
    for (const Case& c : {Case{"filled", filled, theme.buttons.disabledFill, theme.buttons.disabledFill},
                          Case{"outlined", outlined, theme.buttons.outline, palette.background},
                          Case{"text", text, palette.background, palette.background},
                          Case{"ZelkButton", zelk, theme.buttons.disabledFill, theme.buttons.disabledFill}}) {
      const QColor edge = at(c.widget, 0);
      const QColor inside = at(c.widget, 6);
      EXPECT_TRUE(near(edge, c.edge)) << mode << " " << c.name << ": edge " << edge.name().toStdString();
      EXPECT_TRUE(near(inside, c.inside)) << mode << " " << c.name << ": inside " << inside.name().toStdString();
    }
  }
}

// Every dialog's confirming button comes last, whatever the roles, as the
// dialogs that lay out their own buttons have it; the desktop's layout put
// "Save Loadout", "Export" and "Import" before "Cancel".
TEST_F(StandardWidgetsStyle, DialogButtonsEndWithTheConfirmingOne) {
  ZelkThemeContext::instance().apply(ZelkTheme::light());
  struct Case {
    const char* name;
    QDialogButtonBox::ButtonRole confirm;
  };
  for (const Case& c : {Case{"accept", QDialogButtonBox::AcceptRole}, Case{"yes", QDialogButtonBox::YesRole}}) {
    QDialogButtonBox box;
    // The confirming button is added first, so plain insertion order would put it on the left and
    // fail the check.
    QPushButton* confirm = box.addButton(QStringLiteral("Export"), c.confirm);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    box.resize(400, 40);
    box.show();
    testing::drainEvents();
    EXPECT_GT(confirm->x(), cancel->x()) << c.name;
  }
  // Standard buttons get their roles from Qt, and the same order must hold for them.
  QDialogButtonBox standard(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  standard.resize(400, 40);
  standard.show();
  testing::drainEvents();
  EXPECT_GT(standard.button(QDialogButtonBox::Ok)->x(), standard.button(QDialogButtonBox::Cancel)->x());
}

TEST_F(StandardWidgetsStyle, FieldsShowTheirHintAtTheHintSize) {
  for (const bool dark : {false, true}) {
    const ZelkThemeData theme = dark ? ZelkTheme::dark() : ZelkTheme::light();
    ZelkThemeContext::instance().apply(theme);
    const int body = theme.textTheme.style(ZelkTextRole::bodyMedium).size;
    // If both sizes were equal, the checks below could not tell a hint from body text.
    ASSERT_NE(body, theme.input.hintSize);
    // QFontInfo reports the font really in use, in pixels, as the theme states its sizes.
    const auto size = [](QWidget* widget) { return QFontInfo(widget->font()).pixelSize(); };

    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    auto* line = new QLineEdit;
    line->setPlaceholderText(QStringLiteral("Search assets…"));
    auto* plain = new QPlainTextEdit;
    plain->setPlaceholderText(QStringLiteral("Write a note…"));
    auto* rich = new QTextEdit;
    rich->setPlaceholderText(QStringLiteral("Describe the scene…"));
    // The control case: a field with no placeholder keeps the body size even while it is empty.
    auto* noHint = new QLineEdit;
    layout->addWidget(line);
    layout->addWidget(plain);
    layout->addWidget(rich);
    layout->addWidget(noHint);
    page.show();

    EXPECT_EQ(size(line), theme.input.hintSize);
    EXPECT_EQ(size(plain), theme.input.hintSize);
    EXPECT_EQ(size(rich), theme.input.hintSize);
    EXPECT_EQ(size(noHint), body);

    // What the user types is body text; emptied again, the hint returns.
    line->setText(QStringLiteral("Aria"));
    plain->setPlainText(QStringLiteral("Aria"));
    rich->setPlainText(QStringLiteral("Aria"));
    EXPECT_EQ(size(line), body);
    EXPECT_EQ(size(plain), body);
    EXPECT_EQ(size(rich), body);
    line->clear();
    plain->clear();
    EXPECT_EQ(size(line), theme.input.hintSize);
    EXPECT_EQ(size(plain), theme.input.hintSize);
  }

  // A field shown before any theme was applied follows too.
  ZelkThemeContext::instance().reset();
  // Created and shown with the context reset, so the later apply() has to reach a widget that
  // already exists.
  QLineEdit early;
  early.setPlaceholderText(QStringLiteral("Name"));
  early.show();
  const ZelkThemeData light = ZelkTheme::light();
  ZelkThemeContext::instance().apply(light);
  EXPECT_EQ(QFontInfo(early.font()).pixelSize(), light.input.hintSize);
}

TEST_F(StandardWidgetsStyle, TextUsesThePlatformsGeneralFont) {
  ZelkThemeContext::instance().apply(ZelkTheme::light());
  const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  EXPECT_EQ(QApplication::font().family(), general.family());
  // The family comes from the platform but the size from the theme. pixelSize() is -1 for a font
  // set in points, so this also requires the size to be set in pixels.
  EXPECT_EQ(QApplication::font().pixelSize(), ZelkTheme::light().textTheme.style(ZelkTextRole::bodyMedium).size);
}

}  // namespace
}  // namespace zelk
