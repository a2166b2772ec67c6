// The scene draft's field with a very long paragraph: held as pieces for
// layout, each break standing for a space of the text, so what is saved,
// copied, deleted, undone and redone is the text as written.
#include "features/story/presentation/reading_text_edit.h"
#include "support/async/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>

#include <functional>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::drainEvents;

// Prose of about `length` characters in sentences of 6 to 17 words, one
// paragraph.
QString paragraphOf(int length, int seed = 0) {
  static const char* const kWords[] = {"kabut", "turun", "dari", "bukit", "ketika", "perahu", "terakhir", "merapat",
                                       "ke",    "dermaga", "lampu", "menara", "berkedip", "tiga", "kali", "lalu"};
  QString text;
  int word = seed;
  int inSentence = 0;
  int sentenceLength = 6;
  while (text.size() < length) {
    if (!text.isEmpty()) text += QLatin1Char(' ');
    QString next = QString::fromLatin1(kWords[(word * 7 + seed) % std::size(kWords)]);
    if (inSentence == 0) {
      next[0] = next[0].toUpper();
      sentenceLength = 6 + (word * 5) % 12;
    }
    text += next;
    ++word;
    if (++inSentence == sentenceLength) {
      text += QLatin1Char('.');
      inSentence = 0;
    }
  }
  return text;
}

struct ShownField {
  explicit ShownField(const QString& text) {
    field.resize(900, 700);
    field.show();
    field.setWrittenText(text);
    drainEvents();
  }
  QTextDocument* doc() { return field.document(); }
  // The first block that starts after a soft break.
  QTextBlock firstPiece() {
    for (QTextBlock block = doc()->firstBlock(); block.isValid(); block = block.next()) {
      if (ReadingTextEdit::startsAfterSoftBreak(block)) return block;
    }
    return {};
  }
  void caretAt(int position, int anchor = -1) {
    QTextCursor cursor(doc());
    cursor.setPosition(anchor < 0 ? position : anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    field.setTextCursor(cursor);
  }
  QString longestBlock() {
    QString longest;
    for (QTextBlock block = doc()->firstBlock(); block.isValid(); block = block.next()) {
      if (block.text().size() > longest.size()) longest = block.text();
    }
    return longest;
  }
  ReadingTextEdit field;
};

TEST(ReadingTextEdit, AVeryLongParagraphIsHeldInPiecesThatReadBackAsWritten) {
  const QString longOne = paragraphOf(23'000);
  const struct {
    const char* name;
    QString text;
    int pieces;  // blocks more than the text's paragraphs
  } cases[] = {
      {"one paragraph", longOne, 10},
      {"long ones among short and empty ones, a last newline",
       QStringLiteral("Bab satu.\n\n") + longOne + QStringLiteral("\nLalu sunyi.\n") + paragraphOf(9'000, 3) +
           QStringLiteral("\n"),
       14},
      {"short paragraphs only", QStringLiteral("Kabut turun.\nLampu padam.\n\nPagi."), 0},
      {"a long word with no space near", QString(5'000, QLatin1Char('x')) + QLatin1Char(' ') + paragraphOf(3'000), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShownField shown(c.text);
    EXPECT_EQ(shown.field.writtenText(), c.text);
    EXPECT_EQ(shown.doc()->characterCount() - 1, c.text.size()) << "one position of the field to one of the text";
    EXPECT_NEAR(shown.doc()->blockCount() - (c.text.count(QLatin1Char('\n')) + 1), c.pieces, 2);
    if (c.pieces > 1) {
      EXPECT_LE(shown.longestBlock().size(), ReadingTextEdit::kLongParagraph);
      // Broken after a sentence where one ends near.
      const QTextBlock piece = shown.firstPiece();
      ASSERT_TRUE(piece.isValid());
      EXPECT_TRUE(piece.previous().text().endsWith(QLatin1Char('.'))) << piece.previous().text().right(30).toStdString();
    }
    EXPECT_FALSE(shown.doc()->isUndoAvailable()) << "showing a text is no edit";
  }
}

// Each edit on a piece break acts as it would on the space the break
// stands for; undo brings the loaded text back and redo the edit.
TEST(ReadingTextEdit, EditsAtAPieceBreakActOnTheSpaceItStandsFor) {
  const QString text = QStringLiteral("Awal.\n") + paragraphOf(12'000, 1);
  const struct {
    const char* name;
    std::function<void(ShownField&, int)> edit;  // the break's position
    std::function<QString(QString, int)> expected;
  } cases[] = {
      {"Backspace after the break",
       [](ShownField& s, int at) {
         s.caretAt(at + 1);
         QTest::keyClick(&s.field, Qt::Key_Backspace);
       },
       [](QString t, int at) { return t.remove(at, 1); }},
      {"Delete before the break",
       [](ShownField& s, int at) {
         s.caretAt(at);
         QTest::keyClick(&s.field, Qt::Key_Delete);
       },
       [](QString t, int at) { return t.remove(at, 1); }},
      {"Return after the break",
       [](ShownField& s, int at) {
         s.caretAt(at + 1);
         QTest::keyClick(&s.field, Qt::Key_Return);
       },
       [](QString t, int at) { return t.insert(at + 1, QLatin1Char('\n')); }},
      {"Return before the break",
       [](ShownField& s, int at) {
         s.caretAt(at);
         QTest::keyClick(&s.field, Qt::Key_Return);
       },
       [](QString t, int at) { return t.insert(at, QLatin1Char('\n')); }},
      {"typing over a selection from the piece's start through the break",
       [](ShownField& s, int at) {
         const int start = s.doc()->findBlock(at).position();
         s.caretAt(at + 3, start);
         QTest::keyClicks(&s.field, QStringLiteral("Q"));
       },
       [](QString t, int at) {
         const int start = static_cast<int>(t.lastIndexOf(QLatin1Char('\n'), at) + 1);
         return t.replace(start, at + 3 - start, QStringLiteral("Q"));
       }},
      {"a selection through the break cut",
       [](ShownField& s, int at) {
         s.caretAt(at + 5, at - 4);
         s.field.cut();
       },
       [](QString t, int at) { return t.remove(at - 4, 9); }},
      {"a word typed at the piece's start, then Return in it",
       [](ShownField& s, int at) {
         s.caretAt(at + 1);
         QTest::keyClicks(&s.field, QStringLiteral("kata"));
         s.caretAt(at + 3);
         QTest::keyClick(&s.field, Qt::Key_Return);
       },
       [](QString t, int at) { return t.insert(at + 1, QStringLiteral("ka\nta")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShownField shown(text);
    const QTextBlock piece = shown.firstPiece();
    ASSERT_TRUE(piece.isValid());
    const int at = piece.position() - 1;
    ASSERT_EQ(text[at], QLatin1Char(' '));
    shown.field.setFocus();
    c.edit(shown, at);
    drainEvents();
    const QString edited = c.expected(text, at);
    EXPECT_EQ(shown.field.writtenText(), edited);
    while (shown.doc()->isUndoAvailable()) shown.doc()->undo();
    EXPECT_EQ(shown.field.writtenText(), text);
    while (shown.doc()->isRedoAvailable()) shown.doc()->redo();
    EXPECT_EQ(shown.field.writtenText(), edited);
  }
}

// A paragraph pasted or typed past the length is pieced within the same
// undo step; a selection copied across a break copies its space.
TEST(ReadingTextEdit, PastedAndTypedLongParagraphsArePiecedAndCopiedAsWritten) {
  const QString start = QStringLiteral("Awal.\n") + paragraphOf(ReadingTextEdit::kLongParagraph - 10, 2);
  ShownField shown(start);
  shown.field.setFocus();
  ASSERT_EQ(shown.doc()->blockCount(), 2);

  // Typed past the length at the paragraph's end.
  shown.field.moveCursor(QTextCursor::End);
  QTest::keyClicks(&shown.field, QStringLiteral(" Angin membawa garam."));
  QString expected = start + QStringLiteral(" Angin membawa garam.");
  EXPECT_EQ(shown.field.writtenText(), expected);
  EXPECT_GT(shown.doc()->blockCount(), 2);
  EXPECT_EQ(shown.field.textCursor().position(), expected.size()) << "the caret stays where it was typing";

  // A scene pasted as one paragraph, in the middle of a word.
  const QString pasted = paragraphOf(30'000, 5);
  const int middle = 3;
  shown.caretAt(middle);
  QApplication::clipboard()->setText(pasted);
  shown.field.paste();
  drainEvents();
  expected.insert(middle, pasted);
  EXPECT_EQ(shown.field.writtenText(), expected);
  EXPECT_LE(shown.longestBlock().size(), ReadingTextEdit::kLongParagraph);
  EXPECT_EQ(shown.field.textCursor().position(), middle + pasted.size());
  shown.doc()->undo();
  EXPECT_EQ(shown.field.writtenText(), start + QStringLiteral(" Angin membawa garam.")) << "the paste is one step";
  shown.doc()->redo();
  EXPECT_EQ(shown.field.writtenText(), expected);

  // Copied across a break: the space it stands for.
  const QTextBlock piece = shown.firstPiece();
  ASSERT_TRUE(piece.isValid());
  const int at = piece.position() - 1;
  shown.caretAt(at + 6, at - 6);
  shown.field.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), expected.mid(at - 6, 12));
}

}  // namespace
}  // namespace zelk
