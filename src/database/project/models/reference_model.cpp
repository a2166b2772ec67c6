/*
 * Turns one stored reference row into a plain value model, parsing the type and source texts into
 * enums and converting both times to UTC. The file path is taken as the row gives it, without
 * resolving it here.
 */
#include "database/project/models/reference_model.h"

#include "database/project/tables/references.h"

namespace zelk {

ReferenceModel ReferenceModel::fromRow(const db::Reference& row) {
  return ReferenceModel{
      .id = row.id(),
      .projectId = row.projectId(),
      .ownerAssetId = row.ownerAssetId(),
      .type = parseReferenceType(row.type()),
      .source = parseReferenceSource(row.source()),
      .name = row.name(),
      .filePath = row.filePath(),
      .description = row.description(),
      .priority = row.priority(),
      .primary = row.primaryReference(),
      .enabled = row.enabled(),
      .contentHash = row.contentHash(),
      .createdAt = row.createdAt().toUtc(),
      .updatedAt = row.updatedAt().toUtc(),
  };
}

}  // namespace zelk
