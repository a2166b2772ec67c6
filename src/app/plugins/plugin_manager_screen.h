#pragma once
#include "core/plugin/plugin_descriptor.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace zelk {

// "/plugins": the installed plugins, one row each. It only lists; no plugin
// code is loaded.
class PluginManagerScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit PluginManagerScreen(std::vector<PluginDescriptor> plugins, QWidget* parent = nullptr);

  // What the "/plugins" route shows: the built-in demo plugin, installed.
  static std::vector<PluginDescriptor> installedPlugins();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void themeChanged();

  std::vector<QLabel*> m_icons;
  std::vector<QLabel*> m_statuses;
  std::vector<QWidget*> m_dividers;
};

}  // namespace zelk
