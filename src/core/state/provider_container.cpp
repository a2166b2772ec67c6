/*
 * Forwards construction and disposal to the ContainerCore, which the container owns alone and
 * destroys with itself.
 */
#include "core/state/provider_container.h"

namespace zelk {

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides)
    : m_core(std::make_unique<detail::ContainerCore>(std::move(overrides))) {}

ProviderContainer::~ProviderContainer() = default;

void ProviderContainer::dispose() { m_core->dispose(); }

}  // namespace zelk
