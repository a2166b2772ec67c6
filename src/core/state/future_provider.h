#pragma once
// A provider whose value comes from a coroutine; its state is an
// AsyncValue<T>. The computation takes its Ref by value and must be a plain
// function (or a lambda without captures), since it runs past its first
// suspension:
//
//   QCoro::Task<ProjectOverview> loadOverview(Ref ref, QString projectId);
//   inline const FutureProviderFamily<ProjectOverview, QString> projectOverviewDataProvider{
//       "projectOverviewDataProvider", loadOverview, {.autoDispose = true}};
#include "core/state/state_bodies.h"

namespace zelk {

template <typename T, typename Arg>
class FutureProviderFamily;

template <typename T>
class FutureProvider {
 public:
  using State = AsyncValue<T>;
  using Compute = std::function<QCoro::Task<T>(Ref)>;

  FutureProvider(QString name, Compute compute, ProviderOptions options = {})
      : m_definition(std::make_shared<detail::ProviderDefinition>(
            std::move(name), options, nullptr, [compute = std::move(compute)] { return makeBody(compute); })) {}

  const detail::DefinitionPtr& definition() const { return m_definition; }

  ProviderOverride overrideWithValue(T value) const {
    return overrideWith([value = std::move(value)](Ref) { return ready(value); });
  }
  ProviderOverride overrideWith(Compute compute) const {
    return {m_definition, nullptr, [compute = std::move(compute)](const detail::ProviderDefinition&) {
              return makeBody(compute);
            }};
  }

 private:
  template <typename, typename>
  friend class FutureProviderFamily;
  explicit FutureProvider(detail::DefinitionPtr definition) : m_definition(std::move(definition)) {}
  static std::unique_ptr<detail::ElementBody> makeBody(const Compute& compute) {
    return std::make_unique<detail::FutureBody<T>>(compute);
  }
  static QCoro::Task<T> ready(T value) { co_return value; }

  detail::DefinitionPtr m_definition;
};

template <typename T, typename Arg>
class FutureProviderFamily {
 public:
  using Compute = std::function<QCoro::Task<T>(Ref, Arg)>;

  FutureProviderFamily(QString name, Compute compute, ProviderOptions options = {})
      : m_members(std::make_shared<detail::FamilyMembers<Arg>>(std::move(name), options,
                                                               [compute = std::move(compute)](const Arg& argument) {
                                                                 return makeBody(compute, argument);
                                                               })) {}

  FutureProvider<T> operator()(const Arg& argument) const {
    return FutureProvider<T>(m_members->member(argument));
  }
  ProviderOverride overrideWith(Compute compute) const {
    return {nullptr, m_members->identity(), [compute = std::move(compute)](const detail::ProviderDefinition& member) {
              return makeBody(compute, detail::familyArgument<Arg>(member));
            }};
  }
  const void* familyIdentity() const { return m_members->identity(); }

 private:
  static std::unique_ptr<detail::ElementBody> makeBody(const Compute& compute, const Arg& argument) {
    return std::make_unique<detail::FutureBody<T>>(
        [compute, argument](Ref ref) { return compute(std::move(ref), argument); });
  }

  std::shared_ptr<detail::FamilyMembers<Arg>> m_members;
};

}  // namespace zelk
