// A widget replaced while a call of its own is still under way. The toolkit
// shows a widget added to a visible layout on a later turn; that show lays
// out its parents first, which resizes the screen holding it, and a screen
// that rebuilds on a resize replaces the very widget being shown.
#include "shared/widgets/retire_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace zelk {
namespace {

// Rebuilds its body whenever its size changes; every body after the first
// asks for more height, so showing it resizes the screen once more. What
// happens to a replaced body afterwards is counted.
class RebuildsOnResize final : public QWidget {
 public:
  RebuildsOnResize() { new QVBoxLayout(this); }
  std::vector<QPointer<QWidget>> retired;
  int deletedAtOnce = 0;
  int shownAfterRetiring = 0;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (size() == m_builtFor) return;
    m_builtFor = size();
    if (m_body != nullptr) {
      QPointer<QWidget> old = m_body;
      retireWidget(m_body);
      if (old.isNull()) ++deletedAtOnce;
      if (!old.isNull()) old->installEventFilter(this);
      retired.push_back(old);
    }
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setMinimumHeight(m_built++ == 0 ? 0 : 300);
    layout()->addWidget(m_body);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shownAfterRetiring;
    return QWidget::eventFilter(watched, event);
  }

 private:
  QSize m_builtFor;
  QWidget* m_body = nullptr;
  int m_built = 0;
};

TEST(RetireWidget, AWidgetReplacedInsideItsOwnShowStaysHiddenOutOfTheTreeAndGoesLater) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* screen = new RebuildsOnResize;
  column->addWidget(screen, 1);
  column->addWidget(new QWidget, 1);
  window.resize(400, 400);
  window.show();
  QCoreApplication::processEvents();
  const QList<QWidget*> windowsBefore = QApplication::topLevelWidgets();

  // The screen's new body is shown on the next turn; its show gives the
  // screen more height, and the screen replaces that body in the middle of it.
  window.resize(400, 500);
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  ASSERT_GE(screen->retired.size(), 2u) << "no body was replaced inside its own show";

  EXPECT_EQ(screen->deletedAtOnce, 0) << "deleted inside a call of its own";
  EXPECT_EQ(screen->shownAfterRetiring, 0) << "a show under way brought a replaced body back";
  EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("body")).size(), 1);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (windowsBefore.contains(top)) continue;
    EXPECT_FALSE(top->isVisible()) << "a replaced body shows as a window of its own";
  }

  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const QPointer<QWidget>& body : screen->retired) EXPECT_TRUE(body.isNull());
}

}  // namespace
}  // namespace zelk
