#pragma once
// Steps through a story workspace's chapter tree as a writer takes them:
// a click on a line, and a chapter or scene made through its title dialog.
#include "features/story/presentation/story_structure_title_dialog.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace zelk::testing {

inline bool clickStoryLine(StoryWorkspaceScreen* screen, const QString& text) {
  auto* tree = screen->findChild<QTreeWidget*>(QStringLiteral("story-chapter-tree"));
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->text(0) == text) {
      Q_EMIT tree->itemClicked(*it, 0);
      return true;
    }
  }
  return false;
}

// `line` is the tree's "+ Add …" line; the dialog it opens is accepted as
// it comes up.
inline void createThroughStoryDialog(StoryWorkspaceScreen* screen, const QString& line) {
  ASSERT_TRUE(waitUntil([&] { return clickStoryLine(screen, line); })) << line.toStdString();
  StoryStructureTitleDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    return (dialog = screen->findChild<StoryStructureTitleDialog*>(QStringLiteral("_StructureTitleDialog"))) != nullptr;
  }));
  dialog->accept();
  drainEvents();
}

}  // namespace zelk::testing
