#pragma once
// "/references": the open project's reference library. Watches the open
// project and its references, and hands the library body the two actions
// only while a project is open; both re-read the list when they succeed.
#include <QWidget>

class QLabel;

namespace zelk {

class LoadingPages;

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
  LoadingPages* m_pages;
  ReferenceLibraryScreen* m_library;
};

}  // namespace zelk
