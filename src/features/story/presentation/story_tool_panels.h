#pragma once
// The story workspace's tool panels as views: scene snapshots, novel search,
// character quick references and the export actions. Each shows what it is
// given and reports presses through its callbacks; the screen runs the flows.
#include "features/story/data/story_repository_impl.h"
#include "features/story/domain/story_models.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zelk {

// A one-field prompt: Enter or the confirm button give the field's text,
// the cancel button gives nothing. Opened with open().
class StoryPromptDialog final : public QDialog {
  Q_OBJECT

 public:
  StoryPromptDialog(const QString& title, const QString& hint, const QString& confirm, bool numeric,
                    QWidget* parent = nullptr);
  QString text() const;
  QLineEdit* field() const { return m_field; }

 private:
  QLineEdit* m_field = nullptr;
};

class SceneSnapshotsPanel final : public QWidget {
  Q_OBJECT

 public:
  struct State {
    bool hasRepository = false;
    bool hasScene = false;
    std::vector<SceneDraftSnapshotInfo> snapshots;
    QString restoringId;
  };
  std::function<void()> onRecord;
  std::function<void()> onRetention;
  std::function<void(const QString& snapshotId)> onRestore;

  explicit SceneSnapshotsPanel(QWidget* parent = nullptr);
  void show(const State& state);

 private:
  QVBoxLayout* m_lines = nullptr;
};

class NovelSearchPanel final : public QWidget {
  Q_OBJECT

 public:
  std::function<void()> onSearch;
  std::function<void(const NovelSearchResult& result)> onOpen;

  explicit NovelSearchPanel(QWidget* parent = nullptr);
  // None before the first search.
  void show(bool hasRepository, const std::optional<std::vector<NovelSearchResult>>& results);

 private:
  QPushButton* m_search = nullptr;
  QVBoxLayout* m_lines = nullptr;
};

class CharacterQuickRefPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit CharacterQuickRefPanel(QWidget* parent = nullptr);
  void show(bool hasScene, const std::vector<CharacterQuickRef>& refs);

 private:
  QVBoxLayout* m_lines = nullptr;
};

class StoryExportPanel final : public QWidget {
  Q_OBJECT

 public:
  struct State {
    bool canExportDocuments = false;
    bool showArchiveExport = false;
    bool canExportArchive = false;
    bool showArchiveImport = false;
    bool canImportArchive = false;
  };
  std::function<void()> onMarkdown;
  std::function<void()> onTxt;
  std::function<void()> onDocx;
  std::function<void()> onExportArchive;
  std::function<void()> onImportArchive;

  explicit StoryExportPanel(QWidget* parent = nullptr);
  void show(const State& state);

 private:
  QPushButton* m_markdown = nullptr;
  QPushButton* m_txt = nullptr;
  QPushButton* m_docx = nullptr;
  QPushButton* m_exportArchive = nullptr;
  QPushButton* m_importArchive = nullptr;
};

}  // namespace zelk
