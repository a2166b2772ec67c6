#pragma once
// The pages of a screen that loads its content: a busy bar or a failure text,
// each centred below the screen's app bar, or the content itself.
#include <QStackedWidget>

#include <functional>

class QLabel;
class QProgressBar;

namespace zelk {

// The busy bar every loading page shows, keyed `name`.
QProgressBar* busyProgressBar(const QString& name);

class LoadingPages final : public QStackedWidget {
  Q_OBJECT

 public:
  // `makeBar` builds the app bar of the busy and the failure page; their
  // controls are keyed "<key>-loading" and "<key>-error".
  LoadingPages(const QString& key, const std::function<QWidget*()>& makeBar, QWidget* content,
               QWidget* parent = nullptr);

  void showLoading();
  void showFailure(const QString& text);
  void showContent();

 private:
  QWidget* m_loading;
  QWidget* m_failure;
  QLabel* m_failureText;
  QWidget* m_content;
};

}  // namespace zelk
