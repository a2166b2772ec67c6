#pragma once
// The cinematic production module's introduction: its three production
// areas and two actions, which the route decides.
#include <QWidget>

#include <functional>

namespace zelk {

class CinematicProductionWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  CinematicProductionWorkspaceScreen(std::function<void()> importAudio, std::function<void()> openValidationCenter,
                                     QWidget* parent = nullptr);
};

}  // namespace zelk
