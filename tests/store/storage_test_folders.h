#pragma once
#include "core/platform/well_known_folders.h"

#include <QTemporaryDir>

namespace zelk::testing {

// Well-known folders that a test can point anywhere, a file among them, to
// make a candidate unusable.
class SettableWellKnownFolders final : public WellKnownFolders {
 public:
  SettableWellKnownFolders()
      : m_support(m_root.filePath("support")), m_documents(m_root.filePath("documents")), m_temporary(m_root.filePath("tmp")) {}
  QString root() const { return m_root.path(); }
  QString applicationSupport() const override { return m_support; }
  QString documents() const override { return m_documents; }
  QString temporary() const override { return m_temporary; }

  QTemporaryDir m_root;  // first: the paths below are built from it
  QString m_support;
  QString m_documents;
  QString m_temporary;
};

}  // namespace zelk::testing
