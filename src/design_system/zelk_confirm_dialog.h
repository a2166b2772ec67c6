#pragma once
// What stands before an action that deletes or replaces what cannot be got
// back: a question, where "Cancel" answers no, the confirm button yes and
// closing the dialog no; and a button that takes a press only once the
// layout around it has stood still a moment, since a window resized or a
// band scrolled just before the click may have brought it under a pointer
// aimed at something else (the keyboard is not held back: focus moves only
// as the user moves it).
#include <QDialog>

#include <functional>

class QAbstractButton;

namespace zelk {

// How long after its window, or anything it sits in, moved or changed size
// a press on such a button is ignored.
inline constexpr int kSettledPressMilliseconds = 500;

void takeOnlySettledPresses(QAbstractButton* button);

// The steady clock, in milliseconds, such buttons time the layout by; an
// empty function brings back the real one.
void setSettledPressClockForTesting(std::function<qint64()> nowMilliseconds);

class ZelkConfirmDialog final : public QDialog {
  Q_OBJECT

 public:
  ZelkConfirmDialog(const QString& objectName, const QString& title, const QString& text,
                    const QString& confirmLabel, bool destructive, QWidget* parent = nullptr,
                    const QString& cancelLabel = QStringLiteral("Cancel"));
};

}  // namespace zelk
