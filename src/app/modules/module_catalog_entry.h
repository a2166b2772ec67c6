#pragma once
#include <QString>

#include <functional>

class QWidget;

namespace zelk {

// Builds a module's screen; the caller takes ownership of the widget.
using ModuleScreenBuilder = std::function<QWidget*(QWidget* parent)>;

// One optional studio module: where it is listed, how it looks on its tile and
// the location that opens it.
struct ModuleCatalogEntry {
  // Lower case with hyphens; unique in the catalogue.
  QString id;
  // The heading the module hub lists it under.
  QString group;
  // Shown on its tile and as the back label of its screens.
  QString title;
  // A ZelkIcons name.
  QString icon;
  // Never empty.
  QString route;
  // Only for modules whose screen the catalogue builds; the others open a
  // route of their own.
  ModuleScreenBuilder builder;

  bool hasScreen() const { return static_cast<bool>(builder); }
};

}  // namespace zelk
