#pragma once
// Shows the notices of a window at its foot, one at a time: a new notice
// replaces the one shown. Screens find the host of their window with of().
#include "design_system/zelk_notice.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

class QTimer;
class QWidget;

namespace zelk {



class NoticeHost final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDefaultDuration{4000};

  // Notices are placed over `host`, which owns this object.
  explicit NoticeHost(QWidget* host);

  // The host of the nearest widget at or above `widget` that has one.
  static NoticeHost* of(const QWidget* widget);

  void show(const QString& text, std::optional<std::chrono::milliseconds> duration = std::nullopt);
  // A failure or a refusal, in the danger colour.
  void showFailure(const QString& text, std::optional<std::chrono::milliseconds> duration = std::nullopt);
  // The notice on screen, nullptr when there is none.
  ZelkNotice* current() const { return m_current; }

 private:
  void dismiss();

  QWidget* m_host;
  QPointer<ZelkNotice> m_current;
  QTimer* m_timer;
};

}  // namespace zelk
