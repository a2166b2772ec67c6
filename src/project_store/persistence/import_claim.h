#pragma once
// A claim file `.import-claim-<id>.json` in the projects root records an
// import that set an existing package aside as a stash and is still running.
// Ids whose import runs in this process are protected from every clean-up.
#include <QString>

#include <optional>

namespace zelk {

class ImportClaim {
 public:
  static inline const QString kFilePrefix = QStringLiteral(".import-claim-");
  static inline const QString kFileSuffix = QStringLiteral(".json");

  ImportClaim(QString file, QString projectId, QString stashPath)
      : m_file(std::move(file)), m_projectId(std::move(projectId)), m_stashPath(std::move(stashPath)) {}

  // None when the file is missing or unreadable, is not a JSON object, or
  // "projectId" or "stashPath" is not a text.
  static std::optional<ImportClaim> load(const QString& file);

  // Marks an import of `projectId` as running in this process; an import
  // does this before it sets the existing package aside.
  static void markActive(const QString& projectId);
  static void clearActive(const QString& projectId);
  static bool isActive(const QString& projectId);

  // Ends the claim: the id stops being active and the file is deleted
  // (file-system errors ignored).
  void release() const;
  // True when something exists at the stash path, links followed.
  bool stashStillExists() const;

  const QString& file() const { return m_file; }
  const QString& projectId() const { return m_projectId; }
  const QString& stashPath() const { return m_stashPath; }

 private:
  QString m_file;
  QString m_projectId;
  QString m_stashPath;
};

}  // namespace zelk
