#pragma once
// A provider of a value computed synchronously from other providers, and its
// family keyed by an argument. Declared once, globally:
//
//   inline const Provider<QString> projectTitleProvider{
//       "projectTitleProvider", [](Ref ref) { return ref.watch(projectNameProvider) + " · draft"; }};
//
// A computation that throws leaves the provider failed: reading it rethrows
// the error until it is invalidated or a dependency changes.
#include "core/state/provider_handle_base.h"

namespace zelk {

template <typename T>
class Provider : public detail::ProviderHandleBase<detail::BuilderBody<T>, std::function<T(Ref)>> {
 public:
  using State = T;
  using Builder = std::function<T(Ref)>;

  Provider(QString name, Builder build, ProviderOptions options = {})
      : Provider::ProviderHandleBase(std::move(name), std::move(build), options) {}

  ProviderOverride overrideWithValue(T value) const {
    return this->overrideWith([value = std::move(value)](Ref) { return value; });
  }

 private:
  template <typename, typename, typename, typename>
  friend class detail::ProviderFamilyBase;
  explicit Provider(detail::DefinitionPtr definition) : Provider::ProviderHandleBase(std::move(definition)) {}
};

template <typename T, typename Arg>
class ProviderFamily
    : public detail::ProviderFamilyBase<Provider<T>, detail::BuilderBody<T>, Arg, std::function<T(Ref, Arg)>> {
 public:
  using Builder = std::function<T(Ref, Arg)>;

  ProviderFamily(QString name, Builder build, ProviderOptions options = {})
      : ProviderFamily::ProviderFamilyBase(std::move(name), std::move(build), options) {}
};

}  // namespace zelk
