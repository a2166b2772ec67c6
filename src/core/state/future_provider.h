#pragma once
// A provider whose value comes from a coroutine; its state is an
// AsyncValue<T>. The computation takes its Ref by value and must be a plain
// function (or a lambda without captures), since it runs past its first
// suspension:
//
//   QCoro::Task<ProjectOverview> loadOverview(Ref ref, QString projectId);
//   inline const FutureProviderFamily<ProjectOverview, QString> projectOverviewDataProvider{
//       "projectOverviewDataProvider", loadOverview, {.autoDispose = true}};
#include "core/state/provider_handle_base.h"

namespace zelk {

template <typename T>
class FutureProvider
    : public detail::ProviderHandleBase<detail::FutureBody<T>, std::function<QCoro::Task<T>(Ref)>> {
 public:
  using State = AsyncValue<T>;
  using Compute = std::function<QCoro::Task<T>(Ref)>;

  FutureProvider(QString name, Compute compute, ProviderOptions options = {})
      : FutureProvider::ProviderHandleBase(std::move(name), std::move(compute), options) {}

  ProviderOverride overrideWithValue(T value) const {
    return this->overrideWith([value = std::move(value)](Ref) { return ready(value); });
  }

 private:
  template <typename, typename, typename, typename>
  friend class detail::ProviderFamilyBase;
  explicit FutureProvider(detail::DefinitionPtr definition)
      : FutureProvider::ProviderHandleBase(std::move(definition)) {}
  static QCoro::Task<T> ready(T value) { co_return value; }
};

template <typename T, typename Arg>
class FutureProviderFamily : public detail::ProviderFamilyBase<FutureProvider<T>, detail::FutureBody<T>, Arg,
                                                               std::function<QCoro::Task<T>(Ref, Arg)>> {
 public:
  using Compute = std::function<QCoro::Task<T>(Ref, Arg)>;

  FutureProviderFamily(QString name, Compute compute, ProviderOptions options = {})
      : FutureProviderFamily::ProviderFamilyBase(std::move(name), std::move(compute), options) {}
};

}  // namespace zelk
