#pragma once
// The design sheet's main portrait: the picture in a 3:4 box with its import
// and expand buttons, or its empty state.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace zelk {

class CharacterPortraitCard final : public QWidget {
  Q_OBJECT
 public:
  CharacterPortraitCard(std::optional<QString> portraitPath, std::function<void()> import,
                        QWidget* parent = nullptr);
};

}  // namespace zelk
