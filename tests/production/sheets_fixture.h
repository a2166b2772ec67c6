#pragma once
// An open project with creatures, environments and supporting assets seeded
// into their tables, and helpers to read the views the workspaces show.
#include "production_fixture.h"
#include "shared/widgets/themed_label.h"
#include "support/async/blocking_wait.h"

#include <QLabel>

namespace zelk::testing {

class SheetsTest : public ProductionTest {
 protected:
  ~SheetsTest() override { shown.reset(); }

  void creature(const QString& id, const QString& name, const QString& category,
                const QString& description = {}, const QString& behavior = {}, const QString& origin = {}) {
    asset(id, name, QStringLiteral("creature"));
    seed(QStringLiteral("INSERT INTO creatures (asset_id, project_id, name, category, description, behavior, origin) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {id, projectId(), name, category, description, behavior, origin});
  }
  void environment(const QString& id, const QString& name, const QString& type = {}, const QString& location = {},
                   const QString& description = {}, const QString& notes = {}) {
    asset(id, name, QStringLiteral("environment"));
    seed(QStringLiteral("INSERT INTO environments (asset_id, project_id, name, environment_type, location, "
                        "description, notes) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {id, projectId(), name, type, location, description, notes});
  }

  // Takes `widget`, shows it at `size` and lets the providers answer.
  template <typename T>
  T* show(T* widget, QSize size = {1200, 900}) {
    shown.reset(widget);
    widget->resize(size);
    widget->show();
    drainEvents();
    return widget;
  }
  // The texts of the labels named `name` under `root`, in creation order.
  static QStringList texts(QWidget* root, const QString& name) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>(name)) {
      auto* themed = qobject_cast<ThemedLabel*>(label);
      out << (themed ? themed->fullText() : label->text());
    }
    return out;
  }
  static QString text(QWidget* root, const QString& name) { return texts(root, name).value(0, QStringLiteral("<none>")); }

  std::unique_ptr<QWidget> shown;
};

}  // namespace zelk::testing
