#pragma once
// The assets placed in a scene, by group, in one card: the caption
// "SCENE ASSETS" with an "Add Asset" button, then each group's label over
// its entries as chips, or "None". Stateless: built from its groups.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace zelk {

class SceneAssetPanel final : public QWidget {
  Q_OBJECT

 public:
  // Shown in the order given.
  using Groups = std::vector<std::pair<QString, QStringList>>;

  SceneAssetPanel(Groups groups, std::function<void()> onAdd, QWidget* parent = nullptr);
};

}  // namespace zelk
