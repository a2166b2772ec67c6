#pragma once
// "/references": the open project's reference library. Watches the open
// project and its references, and hands the library body the two actions
// only while a project is open; both re-read the list when they succeed.
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
class ReferenceLibraryScreen;

class ProjectReferenceLibraryScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit ProjectReferenceLibraryScreen(ProviderContainer& providers, QWidget* parent = nullptr);

  ReferenceLibraryScreen* library() const { return m_library; }

 private:
  void refresh();

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QStackedWidget* m_pages;
  QWidget* m_loading;
  QWidget* m_failure;
  QLabel* m_failureText;
  ReferenceLibraryScreen* m_library;
};

}  // namespace zelk
