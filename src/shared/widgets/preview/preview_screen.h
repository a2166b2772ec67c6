#pragma once
// The frame of a preview screen: one page (an app bar over a body, with an
// optional bar at the foot) that the screen builds again from its state
// whenever that state changes, as a whole.
#include <QWidget>

#include <vector>

namespace zelk {

struct PreviewPageParts {
  QString title;
  QWidget* body = nullptr;
  // At the right end of the app bar, in order.
  std::vector<QWidget*> actions = {};
  // Before the title.
  QWidget* leading = nullptr;
  // Right-aligned at the foot of the page.
  std::vector<QWidget*> bottomActions = {};
};

// The page; takes ownership of every part.
QWidget* buildPreviewPage(PreviewPageParts parts);
// Makes the page the whole content of a screen that never rebuilds it.
void installPreviewPage(QWidget* screen, PreviewPageParts parts);

class PreviewScreen : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewScreen(QWidget* parent = nullptr);

  QWidget* page() const { return m_page; }

 protected:
  virtual QWidget* buildPage() = 0;
  // Replaces the page by a new one built from the present state. The old one
  // goes later: it may hold the control whose signal led here.
  void rebuildPage();

 private:
  QWidget* m_page = nullptr;
};

}  // namespace zelk
