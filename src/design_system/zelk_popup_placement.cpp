#include "design_system/zelk_popup_placement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zelk {

namespace {

// The start of a span `length` long that begins at `wanted` moved as little
// as it must to lie inside [low, high); inside [screenLow, screenHigh) when
// the first is too short for it.
int placeSpan(int wanted, int length, int low, int high, int screenLow, int screenHigh) {
  if (length > high - low) {
    low = screenLow;
    high = screenHigh;
  }
  return std::max(low, std::min(wanted, high - length));
}

// The window a pop-up belongs to: its owner's (a menu's button, a combo box),
// else the window the user works in.
QWidget* ownerWindow(const QWidget* popup) {
  if (const QWidget* owner = popup->parentWidget()) return owner->window();
  QWidget* active = QApplication::activeWindow();
  return active != popup ? active : nullptr;
}

class PopupPlacement final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Shown before the system maps it, so the move costs no flicker.
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* popup = static_cast<QWidget*>(watched);
    if (popup->windowType() != Qt::Popup) return false;
    const QWidget* window = ownerWindow(popup);
    if (window == nullptr || window == popup) return false;
    const QRect wanted = popup->geometry();
    QScreen* screen = window->screen();
    const QRect screenArea = screen != nullptr ? screen->availableGeometry() : QRect(wanted);
    const QRect placed = placePopupInside(wanted, window->geometry(), screenArea);
    if (placed != wanted) popup->move(placed.topLeft());
    return false;
  }
};

// Runs its action on a later turn once its pop-up hides: a menu hides
// before its item's action runs, which must find the widgets it was shown
// with.
class PopupCloseWatch final : public QObject {
 public:
  PopupCloseWatch(QWidget* popup, QWidget* owner, std::function<void()> then)
      : QObject(popup), m_owner(owner), m_then(std::move(then)) {
    popup->installEventFilter(this);
  }
  ~PopupCloseWatch() override { fire(); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) {
      fire();
      deleteLater();
    }
    return false;
  }

 private:
  void fire() {
    if (!m_then || !m_owner) return;
    QTimer::singleShot(0, m_owner.data(), std::move(m_then));
    m_then = nullptr;
  }

  QPointer<QWidget> m_owner;
  std::function<void()> m_then;
};

}  // namespace

QRect placePopupInside(const QRect& wanted, const QRect& window, const QRect& screen) {
  const int x = placeSpan(wanted.x(), wanted.width(), window.left(), window.left() + window.width(), screen.left(),
                          screen.left() + screen.width());
  const int y = placeSpan(wanted.y(), wanted.height(), window.top(), window.top() + window.height(), screen.top(),
                          screen.top() + screen.height());
  return QRect(QPoint(x, y), wanted.size());
}

void installPopupPlacement(QObject* application) {
  const QString name = QStringLiteral("zelk-popup-placement");
  if (application == nullptr || application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr) return;
  auto* placement = new PopupPlacement(application);
  placement->setObjectName(name);
  application->installEventFilter(placement);
}

bool deferWhilePopupOpen(QWidget* owner, std::function<void()> then) {
  QWidget* popup = QApplication::activePopupWidget();
  if (owner == nullptr || popup == nullptr) return false;
  // A pop-up is a window of its own: its owner is found through its parents,
  // not among the owner's window's children.
  const QWidget* parent = popup->parentWidget();
  while (parent != nullptr && parent != owner) parent = parent->parentWidget();
  if (parent == nullptr) return false;
  new PopupCloseWatch(popup, owner, std::move(then));
  return true;
}

}  // namespace zelk
