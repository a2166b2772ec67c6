/*
 * The public project page; its constructor builds all content and it keeps no members.
 */
#pragma once
#include "features/release/presentation/release_screen.h"

namespace zelk {

class PublicProjectPageScreen final : public ReleaseScreen {
  Q_OBJECT

 public:
  explicit PublicProjectPageScreen(ProviderContainer& providers, QWidget* parent = nullptr);
};

}  // namespace zelk
