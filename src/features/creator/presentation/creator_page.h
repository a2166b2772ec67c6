#pragma once
// The frame of the creator pages without an app bar: a scrolling column on
// the background colour under a large heading and its line.
#include <QString>

class QVBoxLayout;
class QWidget;

namespace zelk {

// Lays `page` out and returns the column its content goes into.
QVBoxLayout* creatorPageColumn(QWidget* page, const QString& heading, const QString& line);

}  // namespace zelk
