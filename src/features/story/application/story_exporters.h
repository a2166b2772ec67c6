#pragma once
// One story written out as "story.md", "story.txt" or "story.docx": the
// title, chapters and scenes as headings and each scene's draft text; other
// beats are not exported. Each file replaces its previous version through
// "<file>.tmp", written, flushed and synced on a worker and renamed over it;
// a failure removes the temporary file and leaves the old export as it was.
// The folder lies in the package at `packageRoot`; a link on its way or at
// the file's names is refused, never written through.
#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <utility>
#include <vector>

namespace zelk {

class StoryRepositoryImpl;

class StoryMarkdownExporter {
 public:
  static inline const QString kFileName = QStringLiteral("story.md");
  // No final line feed. StateError "Story not found" for an unknown story.
  QString exportStory(StoryRepositoryImpl& repository, const QString& storyId) const;
  // The written file. The folder is made first, even for an unknown story.
  QCoro::Task<QString> writeExport(StoryRepositoryImpl* repository, QString storyId, QString packageRoot,
                                   QString folder) const;
};

class StoryTxtExporter {
 public:
  static inline const QString kFileName = QStringLiteral("story.txt");
  // No final line feed; the file adds one.
  QString exportStory(StoryRepositoryImpl& repository, const QString& storyId) const;
  QCoro::Task<QString> writeExport(StoryRepositoryImpl* repository, QString storyId, QString packageRoot,
                                   QString folder) const;
};

class StoryDocxExporter {
 public:
  static inline const QString kFileName = QStringLiteral("story.docx");

  // The six parts of the package, in their order, as (entry name, text).
  static std::vector<std::pair<QString, QByteArray>> documentParts(StoryRepositoryImpl& repository,
                                                                   const QString& storyId);
  // The text as XML character data. Characters XML 1.0 does not allow (C0
  // controls other than tab, line feed and carriage return, U+FFFE, U+FFFF
  // and unpaired surrogates) are left out: one of them would make the whole
  // document unreadable.
  static QString escapeXml(const QString& text);

  // Reads the story before the folder is made: an unknown story leaves no
  // folder behind.
  QCoro::Task<QString> writeExport(StoryRepositoryImpl* repository, QString storyId, QString packageRoot,
                                   QString folder) const;
};

}  // namespace zelk
