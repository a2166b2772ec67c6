#pragma once
#include <QString>

#include <array>

namespace zelk {

// The sections of the creator workspace, in the order they are shown.
enum class CreatorWorkspaceSection {
  myProjects,
  myCharacters,
  myWorlds,
  myAssets,
  myStories,
  myAiAgents,
  myWorkflows,
  portfolio,
  archive,
};

inline constexpr std::array<CreatorWorkspaceSection, 9> kCreatorWorkspaceSections{
    CreatorWorkspaceSection::myProjects, CreatorWorkspaceSection::myCharacters, CreatorWorkspaceSection::myWorlds,
    CreatorWorkspaceSection::myAssets,   CreatorWorkspaceSection::myStories,    CreatorWorkspaceSection::myAiAgents,
    CreatorWorkspaceSection::myWorkflows, CreatorWorkspaceSection::portfolio,   CreatorWorkspaceSection::archive,
};

// "My Projects", ...
QString label(CreatorWorkspaceSection section);
// A ZelkIcons name.
QString icon(CreatorWorkspaceSection section);

}  // namespace zelk
