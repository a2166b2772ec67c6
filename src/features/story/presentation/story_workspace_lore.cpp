// Lore links while writing: the menu of matching entities under the scene
// editor, completing "[[name" and creating a missing entity.
#include "core/async/launch_action.h"
#include "features/bible/domain/lore_link_syntax.h"
#include "features/story/presentation/lore_link_menu.h"
#include "features/story/presentation/reading_text_edit.h"
#include "features/story/presentation/story_workspace_screen.h"

#include <QTextCursor>

#include <algorithm>

namespace zelk {

// Nothing here awaits, so the catalogue is loaded and indexed in one go. A catalogue already
// present is kept, and syncLoreMenu opens nothing until there is one.
QCoro::Task<void> StoryWorkspaceScreen::prefetchLoreCatalog() {
  if (!m_in.loadLoreCatalog || m_loreCatalog) co_return;
  // Names are normalised here, once, not on every keystroke.
  LoreCatalogIndex index(m_in.loadLoreCatalog());
  m_loreCatalog = std::move(index);
}

bool StoryWorkspaceScreen::isLoreMenuShown() const { return m_loreMenu && m_loreMenu->isShown(); }

// A hovered row wins over the keyboard's row while it lies within the list. Otherwise the
// keyboard's row is clamped: with 3 suggestions and a highlight of 5 the result is 2. An empty
// list gives none, which acceptLoreSuggestion takes as a request to create.
std::optional<int> StoryWorkspaceScreen::effectiveLoreHighlight() const {
  const int count = static_cast<int>(m_loreSuggestions.size());
  if (count == 0) return std::nullopt;
  if (m_loreHover && *m_loreHover >= 0 && *m_loreHover < count) return m_loreHover;
  return std::clamp(m_loreHighlight, 0, count - 1);
}

void StoryWorkspaceScreen::syncLoreMenu() {
  if (!m_in.loadLoreCatalog || m_editor == nullptr) return;
  const std::optional<QString> query =
      LoreLinkSyntax::activeQueryAt(m_editor->writtenText(), m_editor->textCursor().anchor());
  if (!query || query->trimmed().isEmpty()) {
    closeLoreMenu();
    return;
  }
  if (!m_loreCatalog) return;
  std::vector<LoreEntityRef> suggestions = m_loreCatalog->suggest(*query, LoreLinkSuggester::kMaxResults);
  std::optional<LoreEntityRef> exact = m_loreCatalog->exactMatchOf(*query);
  // An exact match rules out creation, so the same name is not offered twice.
  const bool canCreate = m_in.createLoreEntity && !exact;
  if (suggestions.empty() && !canCreate) {
    closeLoreMenu();
    return;
  }
  // Must run before m_loreQuery is overwritten. A new query starts at the top row, while a
  // repeated sync on the same query keeps the row the writer chose.
  if (query != m_loreQuery) m_loreHighlight = 0;
  m_loreHover.reset();
  m_loreQuery = query;
  m_loreSuggestions = std::move(suggestions);
  m_loreExactMatch = std::move(exact);
  showLoreMenu();
}

// The menu is built on first use and afterwards only presented again from the members. Its
// callbacks read those members when they fire, so an index is checked against the list as it is
// then.
void StoryWorkspaceScreen::showLoreMenu() {
  if (!m_loreMenu) {
    m_loreMenu = new LoreLinkMenu(m_editor);
    m_loreMenu->onPick = [this](int index) {
      if (index >= 0 && index < static_cast<int>(m_loreSuggestions.size())) {
        completeLoreLink(m_loreSuggestions[static_cast<std::size_t>(index)]);
      }
    };
    m_loreMenu->onCreate = [this] {
      async::launchAction(this, QStringLiteral("Buat entitas lore"), createLoreEntityFromMenu());
    };
    m_loreMenu->onHover = [this](std::optional<int> index) {
      // An unchanged row returns at once, so presenting the menu again cannot loop through this
      // callback. Without a query the menu is closed, and a late hover must not reopen it.
      if (index == m_loreHover || !m_loreQuery) return;
      m_loreHover = index;
      showLoreMenu();
    };
    m_loreMenu->onKey = [this](LoreLinkMenu::Key key) {
      switch (key) {
        case LoreLinkMenu::Key::up: moveLoreHighlight(-1); break;
        case LoreLinkMenu::Key::down: moveLoreHighlight(1); break;
        case LoreLinkMenu::Key::accept: acceptLoreSuggestion(); break;
        case LoreLinkMenu::Key::close: closeLoreMenu(); break;
      }
    };
  }
  LoreLinkMenu::View view;
  view.suggestions = m_loreSuggestions;
  view.highlight = effectiveLoreHighlight();
  view.exactMatch = m_loreExactMatch;
  const QString trimmed = m_loreQuery ? m_loreQuery->trimmed() : QString();
  if (m_in.createLoreEntity && !m_loreExactMatch && !trimmed.isEmpty()) view.createName = trimmed;
  m_loreMenu->present(view);
}

// Suggestions and highlight stay behind. The missing query is what marks the menu as closed for
// hovering, completing and creating.
void StoryWorkspaceScreen::closeLoreMenu() {
  if (m_loreMenu) m_loreMenu->dismiss();
  m_loreQuery.reset();
  m_loreHover.reset();
}

// Stops at both ends: on the last of 3 rows, index 2, a step of 1 stays at 2. The hover is dropped
// because it would otherwise outrank the moved highlight.
void StoryWorkspaceScreen::moveLoreHighlight(int step) {
  const int count = static_cast<int>(m_loreSuggestions.size());
  if (count == 0) return;
  m_loreHighlight = std::clamp(m_loreHighlight + step, 0, count - 1);
  m_loreHover.reset();
  showLoreMenu();
}

void StoryWorkspaceScreen::acceptLoreSuggestion() {
  const std::optional<int> highlight = effectiveLoreHighlight();
  if (highlight) {
    completeLoreLink(m_loreSuggestions[static_cast<std::size_t>(*highlight)]);
  } else {
    async::launchAction(this, QStringLiteral("Buat entitas lore"), createLoreEntityFromMenu());
  }
}

// The entity may be an element of m_loreSuggestions, so its name is copied into the link before
// the edit is handled.
void StoryWorkspaceScreen::completeLoreLink(const LoreEntityRef& entity) {
  if (!m_loreQuery || m_editor == nullptr) return;
  const QString text = m_editor->writtenText();
  const int caret = std::clamp(m_editor->textCursor().anchor(), 0, static_cast<int>(text.size()));
  const QString open = QStringLiteral("[[") + *m_loreQuery;
  // For "lihat [[Ar" with the caret at 10 and the query "Ar", the opening is 4 long and starts at
  // 6.
  const int start = caret - static_cast<int>(open.size());
  // If the text before the caret no longer reads as the query did, nothing is replaced and the
  // menu just closes.
  if (start >= 0 && QStringView(text).mid(start, caret - start) == open) {
    const QString link = QStringLiteral("[[") + entity.name + QStringLiteral("]]");
    // Set from code, then handled as one edit of the writer.
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    m_settingText = true;
    cursor.insertText(link);
    m_settingText = false;
    m_editor->setTextCursor(cursor);
    handleEdit(m_editor->writtenText());
  }
  closeLoreMenu();
}

QCoro::Task<void> StoryWorkspaceScreen::createLoreEntityFromMenu() {
  if (!m_in.createLoreEntity || !m_loreQuery || m_creatingLoreEntity) co_return;
  const QString name = m_loreQuery->trimmed();
  if (name.isEmpty()) co_return;
  // The screen may be destroyed during the await. No member may be touched afterwards until this
  // pointer is checked, and the callable is copied for the same reason.
  const QPointer<StoryWorkspaceScreen> self = this;
  const std::optional<QString> query = m_loreQuery;
  const auto create = m_in.createLoreEntity;
  m_creatingLoreEntity = true;
  LoreEntityRef entity;
  try {
    entity = co_await create(name);
  } catch (...) {
    // The menu stays as it was; the failure reaches the application's handler.
    if (self) m_creatingLoreEntity = false;
    throw;
  }
  if (!self) co_return;
  m_creatingLoreEntity = false;
  if (!m_loreCatalog) m_loreCatalog.emplace();
  m_loreCatalog->append(entity);
  // A menu closed meanwhile has no query, so it also counts as changed and the link is not
  // completed.
  if (m_loreQuery == query) {
    completeLoreLink(entity);
  } else {
    // Typed on meanwhile: the open link is the writer's, with the new entity offered.
    syncLoreMenu();
  }
}

}  // namespace zelk
