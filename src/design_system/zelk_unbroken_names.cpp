/*
 * Keeps names whole in wrapped labels by adding invisible joiners, and strips them again when the
 * user copies. unbrokenName() prepares the text; copyNamesAsWritten() puts a filter on the label
 * that handles copying in its place.
 */
#include "design_system/zelk_unbroken_names.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

namespace zelk {

namespace {

constexpr QChar kWordJoiner(0x2060);

class CopiesAsWritten final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label == nullptr) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
      // Returning true keeps the event from the label, whose own copy would put the joiners on the
      // clipboard.
      copy(label);
      return true;
    }
    if (event->type() == QEvent::ContextMenu) {
      QMenu menu(label);
      QAction* copying = menu.addAction(QStringLiteral("Copy"));
      copying->setEnabled(label->hasSelectedText());
      QAction* all = menu.addAction(QStringLiteral("Select All"));
      // Blocks until the menu closes; a dismissed menu gives null, which matches neither action.
      QAction* chosen = menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
      if (chosen == copying) copy(label);
      if (chosen == all) label->setSelection(0, static_cast<int>(label->text().size()));
      return true;
    }
    return false;
  }

 private:
  static void copy(QLabel* label) {
    if (label->hasSelectedText()) QGuiApplication::clipboard()->setText(withoutJoiners(label->selectedText()));
  }
};

}  // namespace

QString unbrokenName(const QString& name) {
  QString joined;
  joined.reserve(name.size() + 8);
  for (const QChar c : name) {
    joined += c;
    // "project.db-wal" grows from 14 to 15 characters; U+2010 is the Unicode hyphen.
    if (c == QLatin1Char('-') || c == QChar(0x2010)) joined += kWordJoiner;
  }
  return joined;
}

QString withoutJoiners(QString text) { return text.remove(kWordJoiner); }

// The label owns the filter, so both go together. Call this once per label, as each call adds
// another filter.
void copyNamesAsWritten(QLabel* label) { label->installEventFilter(new CopiesAsWritten(label)); }

}  // namespace zelk
