#pragma once
// The form for a new project: a name and a description. Creating makes the
// package under the projects root, marks the new project as the chosen one
// and opens it.
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelk {

class ProviderContainer;
class ZelkButton;

class CreateProjectScreen final : public QWidget {
  Q_OBJECT

 public:
  using Navigate = std::function<void(const QString& location)>;

  static constexpr int kFormMaxWidth = 560;
  static constexpr int kMargin = 24;
  static constexpr int kPanelPadding = 30;
  static constexpr int kDescriptionLines = 4;

  CreateProjectScreen(ProviderContainer& providers, Navigate go, QWidget* parent = nullptr);
  ~CreateProjectScreen() override;

  bool isBusy() const { return m_busy; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void create();
  void setBusy(bool busy);
  static QCoro::Task<void> runCreate(QPointer<CreateProjectScreen> self, QString name, QString description);

  ProviderContainer& m_providers;
  Navigate m_go;
  QLineEdit* m_name;
  QPlainTextEdit* m_description;
  QPushButton* m_cancel;
  ZelkButton* m_create;
  bool m_busy = false;
  bool m_focusedOnce = false;
};

}  // namespace zelk
