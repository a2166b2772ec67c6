#pragma once
// The first greeting: the localised welcome and three start buttons that do
// nothing yet.
#include <QLocale>
#include <QWidget>

namespace zelk {

class WelcomeScreen final : public QWidget {
  Q_OBJECT

 public:
  // `locale` as the app resolved it from the system's.
  explicit WelcomeScreen(const QLocale& locale, QWidget* parent = nullptr);
};

}  // namespace zelk
