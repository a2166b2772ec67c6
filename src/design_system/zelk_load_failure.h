#pragma once
// What a screen shows in place of content it could not read: that the read
// failed, why, and a way to read again. A failed read never reads as an
// empty story or an empty list.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace zelk {

class ZelkLoadFailure final : public QWidget {
  Q_OBJECT

 public:
  // The message is keyed "<key>-message" and the button "<key>-retry".
  ZelkLoadFailure(const QString& key, const QString& retryLabel, std::function<void()> retry,
                  QWidget* parent = nullptr);

  void setMessage(const QString& text);
  QString message() const;
  QPushButton* retryButton() const { return m_retry; }

 private:
  QLabel* m_message;
  QPushButton* m_retry;
};

}  // namespace zelk
