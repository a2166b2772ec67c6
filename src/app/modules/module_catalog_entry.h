#pragma once
#include <QString>

#include <concepts>
#include <functional>
#include <utility>

class QWidget;

namespace zelk {

class AppRouter;
class ProviderContainer;

// What the route that builds a module's screen hands to its builder.
struct ModuleScreenContext {
  // The app's providers; null in route tables built without them.
  ProviderContainer* providers = nullptr;
  // The router of the page being built.
  AppRouter* router = nullptr;
};

// Builds a module's screen; the caller takes ownership of the widget. A
// builder either takes the context and the parent, or only the parent.
class ModuleScreenBuilder {
 public:
  using Build = std::function<QWidget*(const ModuleScreenContext& context, QWidget* parent)>;

  ModuleScreenBuilder() = default;
  template <typename F>
    requires(!std::same_as<F, ModuleScreenBuilder> && std::invocable<const F&, const ModuleScreenContext&, QWidget*>)
  ModuleScreenBuilder(F build) : m_build(std::move(build)) {}
  template <typename F>
    requires(std::invocable<const F&, QWidget*> && !std::invocable<const F&, const ModuleScreenContext&, QWidget*>)
  ModuleScreenBuilder(F build)
      : m_build([build = std::move(build)](const ModuleScreenContext&, QWidget* parent) { return build(parent); }) {}

  QWidget* operator()(const ModuleScreenContext& context, QWidget* parent) const { return m_build(context, parent); }
  explicit operator bool() const { return static_cast<bool>(m_build); }

 private:
  Build m_build;
};

// The builder of a screen that takes nothing but its parent.
template <typename Screen>
ModuleScreenBuilder plainModuleScreen() {
  return [](QWidget* parent) -> QWidget* { return new Screen(parent); };
}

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
