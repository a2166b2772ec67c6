/*
 * Samples the window colour once, at construction; lightness runs from 0 to 255, so 127 counts as
 * dark.
 */
#include "core/platform/system_appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace zelk {

QtSystemAppearance::QtSystemAppearance(QObject* parent)
    : SystemAppearance(parent), m_dark(QGuiApplication::palette().color(QPalette::Window).lightness() < 128) {}

}  // namespace zelk
