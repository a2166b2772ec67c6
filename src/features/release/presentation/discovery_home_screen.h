/*
 * The discovery page; its constructor builds all content and it keeps no members.
 */
#pragma once
#include "features/release/presentation/release_screen.h"

namespace zelk {

class DiscoveryHomeScreen final : public ReleaseScreen {
  Q_OBJECT

 public:
  explicit DiscoveryHomeScreen(ProviderContainer& providers, QWidget* parent = nullptr);
};

}  // namespace zelk
