#pragma once
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace zelk {

struct ModuleCatalogEntry;

// "/modules": every module of the catalogue as a tile under its group's
// heading. Tapping a tile goes to the module's location.
class ModuleHubScreen final : public QWidget {
  Q_OBJECT

 public:
  // Replaces the current location (the router's go).
  using Navigate = std::function<void(const QString& location)>;

  explicit ModuleHubScreen(Navigate go, QWidget* parent = nullptr);
  // Over any list of entries, for tests.
  ModuleHubScreen(const std::vector<ModuleCatalogEntry>& catalog, Navigate go, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void themeChanged();

  Navigate m_go;
  QLabel* m_heading = nullptr;
  std::vector<QLabel*> m_groupLabels;
};

}  // namespace zelk
