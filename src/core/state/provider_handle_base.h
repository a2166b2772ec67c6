#pragma once
// What every provider handle and every family shares, whatever it computes:
// one definition whose element body is made from a recipe (a computation or
// a notifier factory), overrides that swap the recipe, and families whose
// members bind their argument into the family's recipe. The public handles
// (Provider<T>, FutureProvider<T>, NotifierProvider<N>, ...) add their state
// type and their own conveniences on top.
#include "core/state/state_bodies.h"

#include <concepts>

namespace zelk::detail {

// `Body` is built from a `Recipe`.
template <typename Body, typename Recipe>
class ProviderHandleBase {
 public:
  const DefinitionPtr& definition() const { return m_definition; }

  // Another computation, or another notifier (a fake, or one built with
  // other services).
  ProviderOverride overrideWith(Recipe recipe) const {
    return {m_definition, nullptr,
            [recipe = std::move(recipe)](const ProviderDefinition&) { return makeBody(recipe); }};
  }

 protected:
  ProviderHandleBase(QString name, Recipe recipe, ProviderOptions options)
      : m_definition(std::make_shared<ProviderDefinition>(std::move(name), options, nullptr,
                                                          [recipe = std::move(recipe)] { return makeBody(recipe); })) {}
  // A family member's handle.
  explicit ProviderHandleBase(DefinitionPtr definition) : m_definition(std::move(definition)) {}

 private:
  static std::unique_ptr<ElementBody> makeBody(const Recipe& recipe) { return std::make_unique<Body>(recipe); }

  DefinitionPtr m_definition;
};

// `Recipe` takes the member's argument last; `Member` is the handle a call
// gives, and befriends this template for its constructor from a definition.
template <typename Member, typename Body, typename Arg, typename Recipe>
class ProviderFamilyBase {
 public:
  // The member for `argument`; equal arguments give the same provider.
  Member operator()(const Arg& argument) const { return Member(m_members->member(argument)); }

  // Replaces the recipe of every member.
  ProviderOverride overrideWith(Recipe recipe) const {
    return {nullptr, m_members->identity(), [recipe = std::move(recipe)](const ProviderDefinition& member) {
              return makeBody(recipe, familyArgument<Arg>(member));
            }};
  }
  const void* familyIdentity() const { return m_members->identity(); }

 protected:
  ProviderFamilyBase(QString name, Recipe recipe, ProviderOptions options)
      : m_members(std::make_shared<FamilyMembers<Arg>>(
            std::move(name), options,
            [recipe = std::move(recipe)](const Arg& argument) { return makeBody(recipe, argument); })) {}

 private:
  static std::unique_ptr<ElementBody> makeBody(const Recipe& recipe, const Arg& argument) {
    return std::make_unique<Body>(
        [recipe, argument](auto... rest) { return recipe(std::move(rest)..., argument); });
  }

  std::shared_ptr<FamilyMembers<Arg>> m_members;
};

// The handles of providers whose state lives in a notifier object of type
// `N`, held by the element body `Body`.
template <typename N, typename Body>
class NotifierProviderBase : public ProviderHandleBase<Body, std::function<std::shared_ptr<N>()>> {
 public:
  using NotifierType = N;
  using Create = std::function<std::shared_ptr<N>()>;

  explicit NotifierProviderBase(QString name, ProviderOptions options = {})
    requires std::default_initializable<N>
      : NotifierProviderBase(std::move(name), [] { return std::make_shared<N>(); }, options) {}
  NotifierProviderBase(QString name, Create create, ProviderOptions options = {})
      : NotifierProviderBase::ProviderHandleBase(std::move(name), std::move(create), options) {}

  static std::shared_ptr<N> notifierOf(ElementBody& body) { return static_cast<Body&>(body).notifier(); }

 protected:
  explicit NotifierProviderBase(DefinitionPtr definition)
      : NotifierProviderBase::ProviderHandleBase(std::move(definition)) {}
};

// Each member's notifier is constructed with the member's argument.
template <typename Member, typename N, typename Body, typename Arg>
class NotifierFamilyBase : public ProviderFamilyBase<Member, Body, Arg, std::function<std::shared_ptr<N>(Arg)>> {
 public:
  using Create = std::function<std::shared_ptr<N>(Arg)>;

  explicit NotifierFamilyBase(QString name, ProviderOptions options = {})
      : NotifierFamilyBase(std::move(name), [](Arg argument) { return std::make_shared<N>(std::move(argument)); },
                           options) {}
  NotifierFamilyBase(QString name, Create create, ProviderOptions options = {})
      : NotifierFamilyBase::ProviderFamilyBase(std::move(name), std::move(create), options) {}
};

}  // namespace zelk::detail
