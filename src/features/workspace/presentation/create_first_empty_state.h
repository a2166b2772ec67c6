#pragma once
// What the character and location workspaces show while nothing of their
// kind is selected: a title, a hint and the button that creates the first
// one through the explorer's creation flow with the type fixed.
#include "core/domain/asset_type.h"

#include <QWidget>

#include <functional>

namespace zelk {

class CreateFirstEmptyState final : public QWidget {
  Q_OBJECT

 public:
  // `type` is character or environment.
  CreateFirstEmptyState(AssetType type, std::function<void()> create, QWidget* parent = nullptr);
};

}  // namespace zelk
