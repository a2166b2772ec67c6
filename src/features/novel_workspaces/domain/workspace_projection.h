#pragma once
// The character links of one novel workspace as loaded at one moment. The
// list is shared by every holder of the value and cannot be changed.
#include "features/novel_workspaces/domain/novel_character_link.h"

#include <memory>
#include <vector>

namespace zelk {

class WorkspaceProjection {
 public:
  WorkspaceProjection(QString novelWorkspaceId, std::vector<NovelCharacterLink> links)
      : m_novelWorkspaceId(std::move(novelWorkspaceId)),
        m_links(std::make_shared<const std::vector<NovelCharacterLink>>(std::move(links))) {}

  const QString& novelWorkspaceId() const { return m_novelWorkspaceId; }
  // Creation time ascending.
  const std::vector<NovelCharacterLink>& links() const { return *m_links; }

 private:
  QString m_novelWorkspaceId;
  std::shared_ptr<const std::vector<NovelCharacterLink>> m_links;
};

}  // namespace zelk
