/*
 * Turns a story into Markdown, plain text or a DOCX archive and writes it into a folder of the
 * project package. Each exporter reads the chapter and scene outline and, separately, the drafts,
 * then joins them by scene id while walking the chapters in order. writeExport checks the file
 * name and hands over to a coroutine, which builds the bytes and lets writeFile replace the target
 * on a worker. The repository is used through a plain pointer and must outlive its use in that
 * coroutine.
 */
#include "features/story/application/story_exporters.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "features/story/data/story_repository_impl.h"

#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

namespace {

// A bare file name with the export's extension.
void checkFileName(const QString& name, const QString& extension, const QString& message) {
  // A name with a folder in it differs from its own base name, so the target stays directly in the
  // export folder. The extension is compared with case: ".MD" does not pass for ".md".
  if (paths::baseName(name) != name || !name.endsWith(extension)) {
    throw ArgumentError(QStringLiteral("fileName: ") + message);
  }
}

// Drops the blank lines that the last block leaves at the end; leading whitespace stays.
QString trimmedRight(QString text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  text.truncate(end);
  return text;
}

// The scene's draft for export: trimmed, and none when blank.
std::optional<QString> exportedDraft(const std::unordered_map<QString, QString>& drafts, const QString& sceneId) {
  // A scene without an entry and one with only whitespace are treated alike: the caller writes no
  // draft block for it.
  const auto it = drafts.find(sceneId);
  if (it == drafts.end()) return std::nullopt;
  const QString trimmed = it->second.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Takes its arguments by value, because the coroutine still needs them after it is suspended.
// Gives the full path of the written file.
QCoro::Task<QString> writeFile(QString root, QString folder, QString fileName, QByteArray bytes) {
  const QString target = paths::join(folder, fileName);
  // The folder made and the file replaced whole on a worker, as both wait
  // on the disk; a failure keeps the previous export.
  auto write = [root, folder, target, bytes] {
    fs::createFoldersInside(root, folder);
    fs::replaceFileAtomicallyInside(root, target, bytes);
  };
  // An exception from the worker leaves through this await, so the path is returned only after the
  // file is in place.
  co_await async::runOnWorker(std::move(write));
  co_return target;
}

const QString kXmlDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)");
const QString kXmlStandaloneDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
const QString kWordNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kRelationshipsNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// The text as XML character data in UTF-8, straight from UTF-16: a
// manuscript of many megabytes is escaped and encoded in one pass.
void appendXmlText(std::string& xml, QStringView text) {
  const char16_t* units = text.utf16();
  const qsizetype size = text.size();
  const auto standsForItself = [](char16_t u) {
    return u >= 0x20 && u < 0x80 && u != u'&' && u != u'<' && u != u'>' && u != u'"' && u != u'\'';
  };
  // Each round copies a run of plain characters and then handles the one unit that ended it. For
  // "a&b" the first round copies "a" and writes "&amp;", the second copies "b" and returns.
  for (qsizetype i = 0; i < size; ++i) {
    // Most of a manuscript is such a run, narrowed at once.
    qsizetype end = i;
    while (end < size && standsForItself(units[end])) ++end;
    if (end > i) {
      // The string grows first and is then filled in place; the narrowing loses nothing, as the
      // run holds only units below 0x80.
      const std::size_t at = xml.size();
      xml.resize(at + static_cast<std::size_t>(end - i));
      std::transform(units + i, units + end, xml.begin() + static_cast<std::ptrdiff_t>(at),
                     [](char16_t u) { return static_cast<char>(u); });
      // Now at the unit that stopped the run; the loop's own step later moves past it.
      i = end;
      if (i == size) return;
    }
    const char32_t u = units[i];
    if (u < 0x80) {
      switch (u) {
        case u'&': xml += "&amp;"; break;
        case u'<': xml += "&lt;"; break;
        case u'>': xml += "&gt;"; break;
        case u'"': xml += "&quot;"; break;
        case u'\'': xml += "&apos;"; break;
        default:
          // XML 1.0 allows only these three control characters below 0x20, so the others are
          // dropped rather than making the document unreadable.
          if (u == u'\t' || u == u'\n' || u == u'\r') xml.push_back(static_cast<char>(u));
      }
    } else if (u < 0x800) {
      // Two bytes: U+00E9 becomes C3 A9.
      xml.push_back(static_cast<char>(0xC0 | (u >> 6)));
      xml.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
      // The extra step of i consumes the low half of the pair. D83D DE00 is U+1F600 and becomes F0
      // 9F 98 80.
      const char32_t code = QChar::surrogateToUcs4(static_cast<char16_t>(u), units[++i]);
      xml.push_back(static_cast<char>(0xF0 | (code >> 18)));
      xml.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      xml.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      xml.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (!QChar::isSurrogate(u) && u != 0xFFFE && u != 0xFFFF) {
      // Three bytes: U+20AC becomes E2 82 AC. A surrogate without its partner, U+FFFE and U+FFFF
      // are not valid XML characters and fail the condition above, so they vanish from the output.
      xml.push_back(static_cast<char>(0xE0 | (u >> 12)));
      xml.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      xml.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
}

// The style goes into the attribute unescaped, so it must be a plain style id, one that
// word/styles.xml defines. The text is escaped here and must be passed raw.
void appendParagraph(std::string& xml, QStringView text, std::string_view style = {}) {
  xml += "<w:p>";
  if (!style.empty()) {
    xml += R"(<w:pPr><w:pStyle w:val=")";
    xml += style;
    xml += R"("/></w:pPr>)";
  }
  // Without xml:space, spaces at the start and end of the text could be lost when the document is
  // read.
  xml += R"(<w:r><w:t xml:space="preserve">)";
  appendXmlText(xml, text);
  xml += "</w:t></w:r></w:p>";
}

// A draft's lines: split at each line feed, a carriage return before it
// dropped.
void appendDraftLines(std::string& xml, QStringView draft) {
  // "a\r\n\nb" gives three paragraphs: "a", an empty one and "b".
  qsizetype start = 0;
  for (;;) {
    const qsizetype feed = draft.indexOf(QLatin1Char('\n'), start);
    qsizetype end = feed < 0 ? draft.size() : feed;
    // Only a carriage return right before a line feed belongs to the line end; the check against
    // start keeps an empty line from looking at the previous one.
    if (feed >= 0 && end > start && draft.at(end - 1) == QLatin1Char('\r')) --end;
    appendParagraph(xml, draft.sliced(start, end - start));
    // The last line has no feed, and is written before the loop ends.
    if (feed < 0) return;
    start = feed + 1;
  }
}

// Packs the parts in the given order into a ZIP held in memory. Names must differ, as libzip
// refuses to add a second entry of the same name.
QByteArray zipInMemory(const std::vector<std::pair<QString, QByteArray>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  // An empty, growable buffer that libzip writes the finished archive into.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) throw StateError(QStringLiteral("Cannot make the DOCX archive"));
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    // A failed open does not take over the buffer, so it is still released here.
    zip_source_free(buffer);
    throw StateError(QStringLiteral("Cannot make the DOCX archive: ") + QString::fromUtf8(zip_error_strerror(&error)));
  }
  // The open archive owns one reference and gives it up when closed or discarded. This second one
  // keeps the buffer alive after zip_close, so the result can be read.
  zip_source_keep(buffer);
  for (const auto& [name, bytes] : parts) {
    // libzip only points at the bytes and reads them in zip_close, so `parts` must stay unchanged
    // until then.
    zip_source_t* entry = zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    const zip_int64_t index =
        entry == nullptr ? -1 : zip_file_add(archive, name.toUtf8().constData(), entry, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive takes over the entry only when the add succeeds.
      if (entry != nullptr) zip_source_free(entry);
      // Copied before the discard, which frees the archive together with its message.
      const QString reason = QString::fromUtf8(zip_strerror(archive));
      zip_discard(archive);
      zip_source_free(buffer);
      throw StateError(QStringLiteral("Cannot make the DOCX archive: ") + reason);
    }
    // The fastest level: a manuscript is text, which deflates well anyway.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    // A fixed time, so that one story always gives the same bytes.
    zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 315532800, 0);
  }
  // Compression and writing happen here, not in the loop. When closing fails the archive is still
  // open and has to be discarded, and the kept reference to the buffer released as well.
  if (zip_close(archive) != 0) {
    const QString reason = QString::fromUtf8(zip_strerror(archive));
    zip_discard(archive);
    zip_source_free(buffer);
    throw StateError(QStringLiteral("Cannot make the DOCX archive: ") + reason);
  }
  QByteArray bytes;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
    // Sized by the stat before the read, which fills the array directly.
    bytes.resize(static_cast<qsizetype>(stat.size));
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    // A short or failed read is turned into an empty array, which takes the same error path as a
    // failed stat or open.
    if (read != static_cast<zip_int64_t>(stat.size)) bytes.clear();
  }
  // Gives back the reference taken by zip_source_keep, before the check below can throw.
  zip_source_free(buffer);
  if (bytes.isEmpty()) throw StateError(QStringLiteral("Cannot read the DOCX archive back"));
  return bytes;
}

QCoro::Task<QString> writeText(StoryRepositoryImpl* repository, QString storyId, QString root, QString folder,
                               bool markdown) {
  // The folder comes first, even for a story that is not found; its new
  // name is flushed, so on a worker.
  auto makeFolder = [root, folder] { fs::createFoldersInside(root, folder); };
  // Awaited before the repository is read, so a folder that cannot be made ends the export here.
  // The repository must therefore still exist after this suspension.
  co_await async::runOnWorker(std::move(makeFolder));
  QString text = markdown ? StoryMarkdownExporter().exportStory(*repository, storyId)
                          : StoryTxtExporter().exportStory(*repository, storyId);
  // exportStory strips trailing whitespace, so the text file ends in exactly one line feed, while
  // the Markdown file ends with its last character.
  if (!markdown) text += QLatin1Char('\n');
  co_return co_await writeFile(root, folder, markdown ? StoryMarkdownExporter::kFileName : StoryTxtExporter::kFileName,
                               text.toUtf8());
}

QCoro::Task<QString> writeDocx(StoryRepositoryImpl* repository, QString storyId, QString root, QString folder) {
  // The story is read before the first suspension; the worker gets a copy of the parts and never
  // touches the repository.
  const std::vector<std::pair<QString, QByteArray>> parts = StoryDocxExporter::documentParts(*repository, storyId);
  auto build = [parts] { return zipInMemory(parts); };
  const QByteArray archive = co_await async::runOnWorker(std::move(build));
  co_return co_await writeFile(root, folder, StoryDocxExporter::kFileName, archive);
}

}  // namespace

QString StoryMarkdownExporter::exportStory(StoryRepositoryImpl& repository, const QString& storyId) const {
  const StoryHierarchy story = repository.getStoryHierarchy(storyId, StoryRepositoryImpl::Detail::outline);
  const std::unordered_map<QString, QString> drafts = repository.getStoryDrafts(storyId);
  QString text;
  // Every block ends with a blank line, which Markdown needs to separate paragraphs; the surplus
  // after the last one is trimmed at the end.
  const auto block = [&text](const QString& content) { text += content + QStringLiteral("\n\n"); };
  block(QStringLiteral("# ") + story.story.title);
  if (!story.story.synopsis.isEmpty()) block(story.story.synopsis);
  for (const StoryChapterNode& chapter : story.chapters) {
    block(QStringLiteral("## ") + chapter.title);
    for (const StorySceneNode& scene : chapter.scenes) {
      block(QStringLiteral("### ") + scene.title);
      // A scene without a draft keeps its heading, so the export still shows the whole outline.
      if (const std::optional<QString> draft = exportedDraft(drafts, scene.id)) block(*draft);
    }
  }
  return trimmedRight(std::move(text));
}

QCoro::Task<QString> StoryMarkdownExporter::writeExport(StoryRepositoryImpl* repository, QString storyId,
                                                        QString packageRoot, QString folder) const {
  // This function is no coroutine, so a bad name throws from the call itself, before a task
  // exists. The task does not use the exporter either, which may be gone by the time it finishes.
  checkFileName(kFileName, QStringLiteral(".md"), QStringLiteral("must be a Markdown filename"));
  return writeText(repository, std::move(storyId), std::move(packageRoot), std::move(folder), true);
}

// Unlike the Markdown, it leaves out the synopsis and the scene titles: the drafts of a chapter
// follow each other with only a blank line between them.
QString StoryTxtExporter::exportStory(StoryRepositoryImpl& repository, const QString& storyId) const {
  const StoryHierarchy story = repository.getStoryHierarchy(storyId, StoryRepositoryImpl::Detail::outline);
  const std::unordered_map<QString, QString> drafts = repository.getStoryDrafts(storyId);
  QString text;
  const auto block = [&text](const QString& content) { text += content + QStringLiteral("\n\n"); };
  block(story.story.title);
  bool first = true;
  for (const StoryChapterNode& chapter : story.chapters) {
    if (!first) {
      // The previous block already ended in two line feeds, so this third one puts two blank lines
      // above the rule of 40 equals signs. The first chapter gets no rule.
      text += QLatin1Char('\n');
      block(QString(40, QLatin1Char('=')));
    }
    first = false;
    block(chapter.title);
    for (const StorySceneNode& scene : chapter.scenes) {
      if (const std::optional<QString> draft = exportedDraft(drafts, scene.id)) block(*draft);
    }
  }
  return trimmedRight(std::move(text));
}

QCoro::Task<QString> StoryTxtExporter::writeExport(StoryRepositoryImpl* repository, QString storyId,
                                                   QString packageRoot, QString folder) const {
  checkFileName(kFileName, QStringLiteral(".txt"), QStringLiteral("must be a plain text filename"));
  return writeText(repository, std::move(storyId), std::move(packageRoot), std::move(folder), false);
}

QString StoryDocxExporter::escapeXml(const QString& text) {
  std::string xml;
  appendXmlText(xml, text);
  return QString::fromStdString(xml);
}

// Builds the contents of the package as pairs of part name and bytes. The part names, the content
// types, the relationship targets and the style ids refer to each other as text, so a change to
// one has to be made in the others too.
std::vector<std::pair<QString, QByteArray>> StoryDocxExporter::documentParts(StoryRepositoryImpl& repository,
                                                                             const QString& storyId) {
  const StoryHierarchy story = repository.getStoryHierarchy(storyId, StoryRepositoryImpl::Detail::outline);
  const std::unordered_map<QString, QString> drafts = repository.getStoryDrafts(storyId);
  std::string document = (kXmlStandaloneDeclaration + QStringLiteral("\n") +
                          QStringLiteral(R"(<w:document xmlns:w="%1"><w:body>)").arg(kWordNamespace))
                             .toStdString();
  std::size_t draftUnits = 0;
  // Counted in UTF-16 units, which for plain ASCII text equals the bytes written.
  for (const auto& [scene, draft] : drafts) draftUnits += static_cast<std::size_t>(draft.size());
  // An eighth more leaves room for markup and escapes: 80,000 units reserve 94,096 bytes. It is
  // only an estimate, and the string still grows when a draft needs more.
  document.reserve(draftUnits + draftUnits / 8 + 4096);
  appendParagraph(document, story.story.title, "Title");
  if (!story.story.synopsis.isEmpty()) appendParagraph(document, story.story.synopsis);
  for (const StoryChapterNode& chapter : story.chapters) {
    appendParagraph(document, chapter.title, "Heading1");
    for (const StorySceneNode& scene : chapter.scenes) {
      appendParagraph(document, scene.title, "Heading2");
      // A line of the draft becomes a paragraph of its own, since a line feed inside a text run
      // would not show as a line break.
      if (const std::optional<QString> draft = exportedDraft(drafts, scene.id)) appendDraftLines(document, *draft);
    }
  }
  // The section properties must be the last child of the body. Sizes are in twentieths of a point,
  // 1440 to the inch: 12240 by 15840 is a page of 8.5 by 11 inches with margins of one inch.
  document += R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/>)"
              R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/></w:sectPr>)"
              R"(</w:body></w:document>)";

  // Only the opening tag: both parts that use it add their own entries and the closing tag.
  const QString relationships = QStringLiteral(R"(<Relationships xmlns="%1">)").arg(kRelationshipsNamespace);
  const QString officeRelationship = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
  std::vector<std::pair<QString, QByteArray>> parts;
  // An Override names one part and wins over the Default for its extension; without it the
  // document and the styles would count as plain XML.
  parts.emplace_back(
      QStringLiteral("[Content_Types].xml"),
      (kXmlDeclaration +
       QStringLiteral(
           R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
           R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
           R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
           R"(<Default Extension="xml" ContentType="application/xml"/>)"
           R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
           R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
           R"(</Types>)"))
          .toUtf8());
  // The entry point of the package: a reader finds the main document and the title through these
  // two relationships.
  parts.emplace_back(
      QStringLiteral("_rels/.rels"),
      (kXmlDeclaration + relationships +
       QStringLiteral(R"(<Relationship Id="rId1" Type="%1officeDocument" Target="word/document.xml"/>)")
           .arg(officeRelationship) +
       QStringLiteral(R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/)"
                      R"(metadata/core-properties" Target="docProps/core.xml"/></Relationships>)"))
          .toUtf8());
  // The title is placed inside XML text here, so it has to be escaped first.
  parts.emplace_back(
      QStringLiteral("docProps/core.xml"),
      (kXmlStandaloneDeclaration +
       QStringLiteral(R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/)"
                      R"(core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>)") +
       escapeXml(story.story.title) + QStringLiteral("</dc:title></cp:coreProperties>"))
          .toUtf8());
  // Relationship ids count per part, so rId1 can be used here again. The target is relative to the
  // word folder.
  parts.emplace_back(QStringLiteral("word/_rels/document.xml.rels"),
                     (kXmlDeclaration + relationships +
                      QStringLiteral(R"(<Relationship Id="rId1" Type="%1styles" Target="styles.xml"/></Relationships>)")
                          .arg(officeRelationship))
                         .toUtf8());
  // Already UTF-8 from appendXmlText, so the bytes are taken as they are.
  parts.emplace_back(QStringLiteral("word/document.xml"), QByteArray::fromStdString(document));
  // Defines the ids passed to appendParagraph. Paragraphs without a style, such as the synopsis
  // and the draft lines, fall back to Normal, which is marked as the default.
  parts.emplace_back(
      QStringLiteral("word/styles.xml"),
      (kXmlDeclaration + QStringLiteral(R"(<w:styles xmlns:w="%1">)").arg(kWordNamespace) +
       QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="Normal" w:default="1"><w:name w:val="Normal"/></w:style>)"
                      R"(<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/></w:style>)"
                      R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/></w:style>)"
                      R"(<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/></w:style>)"
                      R"(</w:styles>)"))
          .toUtf8());
  return parts;
}

QCoro::Task<QString> StoryDocxExporter::writeExport(StoryRepositoryImpl* repository, QString storyId,
                                                    QString packageRoot, QString folder) const {
  checkFileName(kFileName, QStringLiteral(".docx"), QStringLiteral("must be a DOCX filename"));
  return writeDocx(repository, std::move(storyId), std::move(packageRoot), std::move(folder));
}

}  // namespace zelk
