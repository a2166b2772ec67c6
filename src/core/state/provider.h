#pragma once
// A provider of a value computed synchronously from other providers, and its
// family keyed by an argument. Declared once, globally:
//
//   inline const Provider<QString> projectTitleProvider{
//       "projectTitleProvider", [](Ref ref) { return ref.watch(projectNameProvider) + " · draft"; }};
//
// A computation that throws leaves the provider failed: reading it rethrows
// the error until it is invalidated or a dependency changes.
#include "core/state/state_bodies.h"

namespace zelk {

template <typename T, typename Arg>
class ProviderFamily;

template <typename T>
class Provider {
 public:
  using State = T;
  using Builder = std::function<T(Ref)>;

  Provider(QString name, Builder build, ProviderOptions options = {})
      : m_definition(std::make_shared<detail::ProviderDefinition>(
            std::move(name), options, nullptr, [build = std::move(build)] { return makeBody(build); })) {}

  const detail::DefinitionPtr& definition() const { return m_definition; }

  ProviderOverride overrideWithValue(T value) const {
    return overrideWith([value = std::move(value)](Ref) { return value; });
  }
  ProviderOverride overrideWith(Builder build) const {
    return {m_definition, nullptr, [build = std::move(build)](const detail::ProviderDefinition&) {
              return makeBody(build);
            }};
  }

 private:
  template <typename, typename>
  friend class ProviderFamily;
  explicit Provider(detail::DefinitionPtr definition) : m_definition(std::move(definition)) {}
  static std::unique_ptr<detail::ElementBody> makeBody(const Builder& build) {
    return std::make_unique<detail::BuilderBody<T>>(build);
  }

  detail::DefinitionPtr m_definition;
};

template <typename T, typename Arg>
class ProviderFamily {
 public:
  using Builder = std::function<T(Ref, Arg)>;

  ProviderFamily(QString name, Builder build, ProviderOptions options = {})
      : m_members(std::make_shared<detail::FamilyMembers<Arg>>(std::move(name), options,
                                                               [build = std::move(build)](const Arg& argument) {
                                                                 return makeBody(build, argument);
                                                               })) {}

  // The member for `argument`; equal arguments give the same provider.
  Provider<T> operator()(const Arg& argument) const { return Provider<T>(m_members->member(argument)); }

  // Replaces the computation of every member.
  ProviderOverride overrideWith(Builder build) const {
    return {nullptr, m_members->identity(), [build = std::move(build)](const detail::ProviderDefinition& member) {
              return makeBody(build, detail::familyArgument<Arg>(member));
            }};
  }
  const void* familyIdentity() const { return m_members->identity(); }

 private:
  static std::unique_ptr<detail::ElementBody> makeBody(const Builder& build, const Arg& argument) {
    return std::make_unique<detail::BuilderBody<T>>([build, argument](Ref ref) { return build(std::move(ref), argument); });
  }

  std::shared_ptr<detail::FamilyMembers<Arg>> m_members;
};

}  // namespace zelk
