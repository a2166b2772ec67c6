/*
 * Maps a workspace section to its display text and icon name. Both public functions read one table
 * in lookOf(), so a section's two strings stay side by side.
 */
#include "features/creator/domain/creator_workspace_section.h"

namespace zelk {

namespace {

struct SectionLook {
  const char* label;
  const char* icon;
};

SectionLook lookOf(CreatorWorkspaceSection section) {
  // With no default case, compilers can warn when a new enumerator has no entry here.
  switch (section) {
    case CreatorWorkspaceSection::myProjects: return {"My Projects", "creator_folder"};
    case CreatorWorkspaceSection::myCharacters: return {"My Characters", "creator_person"};
    case CreatorWorkspaceSection::myWorlds: return {"My Worlds", "creator_public"};
    case CreatorWorkspaceSection::myAssets: return {"My Assets", "creator_inventory_2"};
    case CreatorWorkspaceSection::myStories: return {"My Stories", "creator_auto_stories"};
    case CreatorWorkspaceSection::myAiAgents: return {"My AI Agents", "creator_smart_toy"};
    case CreatorWorkspaceSection::myWorkflows: return {"My Workflows", "creator_account_tree"};
    case CreatorWorkspaceSection::portfolio: return {"Portfolio", "creator_work"};
    case CreatorWorkspaceSection::archive: return {"Archive", "creator_archive"};
  }
  // Reached only by a value that matches no case, such as a cast integer; label() and icon() then
  // return empty strings.
  return {"", ""};
}

}  // namespace

QString label(CreatorWorkspaceSection section) { return QString::fromUtf8(lookOf(section).label); }
QString icon(CreatorWorkspaceSection section) { return QString::fromUtf8(lookOf(section).icon); }

}  // namespace zelk
