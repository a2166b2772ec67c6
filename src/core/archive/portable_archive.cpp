/*
 * Opens a ZIP read-only through libzip, lists its entries once and serves their contents on
 * request. Opening copies each entry's name, kind, declared size and index into a state object
 * that also owns the handle. Streaming goes back to the handle by the stored index, so an entry
 * must come from the same archive; bounded whole reads are built on streaming.
 */
#include "core/archive/portable_archive.h"

#include "core/errors.h"

#include <QFile>

#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace zelk {

struct PortableArchive::State {
  QString file;
  zip_t* handle = nullptr;
  std::vector<PortableArchiveEntry> entries;

  // Discarding closes the handle without writing anything back and frees it.
  ~State() {
    if (handle != nullptr) zip_discard(handle);
  }
};

namespace {

QString zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

// Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 shifts down to 0xA1FF, a
// symbolic link. For other systems, or when the attributes cannot be read, only a trailing slash
// marks a folder.
PortableArchiveEntry::Kind kindOf(zip_t* handle, zip_uint64_t index, const QString& name) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(handle, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    if (S_ISLNK(mode)) return PortableArchiveEntry::Kind::link;
    if (S_ISDIR(mode)) return PortableArchiveEntry::Kind::folder;
  }
  return name.endsWith(QLatin1Char('/')) ? PortableArchiveEntry::Kind::folder : PortableArchiveEntry::Kind::file;
}

}  // namespace

PortableArchive PortableArchive::open(const QString& file) {
  if (!QFile::exists(file)) {
    throw FileSystemException(FileSystemErrorKind::NotFound, QStringLiteral("open archive"), file, QString());
  }
  // A failed open leaves no handle to ask, so the reason comes back through this code.
  int code = 0;
  zip_t* handle = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (handle == nullptr) throw FormatException(QStringLiteral("Unreadable ZIP archive: ") + zipErrorText(code));
  auto state = std::make_unique<State>();
  state->file = file;
  // The state owns the handle before the loop starts, so a throw on a bad entry still closes it.
  state->handle = handle;
  const zip_int64_t count = zip_get_num_entries(handle, 0);
  state->entries.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(handle, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
      throw FormatException(QStringLiteral("Unreadable ZIP archive: ") + QString::fromUtf8(zip_strerror(handle)));
    }
    PortableArchiveEntry entry;
    entry.name = QString::fromUtf8(stat.name);
    entry.kind = kindOf(handle, index, entry.name);
    // An entry without a known size counts as 0, which also gives it the small buffer when
    // streamed.
    entry.declaredSize = (stat.valid & ZIP_STAT_SIZE) != 0 ? static_cast<std::int64_t>(stat.size) : 0;
    entry.index = index;
    state->entries.push_back(std::move(entry));
  }
  return PortableArchive(std::move(state));
}

PortableArchive::PortableArchive(std::unique_ptr<State> state) : m_state(std::move(state)) {}
PortableArchive::PortableArchive(PortableArchive&&) noexcept = default;
PortableArchive& PortableArchive::operator=(PortableArchive&&) noexcept = default;
PortableArchive::~PortableArchive() = default;

const QString& PortableArchive::file() const { return m_state->file; }

const std::vector<PortableArchiveEntry>& PortableArchive::entries() const { return m_state->entries; }

// With duplicate names the first in archive order wins. The pointer refers into the state, so it
// survives a move of the archive but not its destruction.
const PortableArchiveEntry* PortableArchive::findFile(const QString& name) const {
  for (const PortableArchiveEntry& entry : m_state->entries) {
    if (entry.kind == PortableArchiveEntry::Kind::file && entry.name == name) return &entry;
  }
  return nullptr;
}

bool PortableArchive::stream(const PortableArchiveEntry& entry,
                             const std::function<bool(const char*, std::int64_t)>& sink) const {
  zip_file_t* file = zip_fopen_index(m_state->handle, entry.index, 0);
  if (file == nullptr) return false;
  // A small entry gets a small buffer, left uninitialised: an archive of
  // many small files would otherwise clear a large one for each of them.
  // The declared size only picks the chunk; a damaged entry holding more is
  // still read to its end.
  constexpr zip_uint64_t kChunk = 256 * 1024;
  constexpr zip_uint64_t kSmallChunk = 16 * 1024;
  // A declared size of 16383 gets the 16 KiB buffer, 16384 the 256 KiB one.
  const zip_uint64_t chunk = entry.declaredSize < static_cast<std::int64_t>(kSmallChunk) ? kSmallChunk : kChunk;
  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(chunk);
  bool ok = true;
  while (true) {
    const zip_int64_t read = zip_fread(file, buffer.get(), chunk);
    if (read < 0) {
      ok = false;
      break;
    }
    if (read == 0) break;
    if (!sink(buffer.get(), read)) {
      ok = false;
      break;
    }
  }
  // The CRC is checked once the last byte was read; closing reports it too.
  if (zip_fclose(file) != 0) ok = false;
  return ok;
}

std::optional<QByteArray> PortableArchive::read(const PortableArchiveEntry& entry, std::int64_t maxBytes) const {
  // Refuses on the declared size before anything is decompressed.
  if (entry.declaredSize > maxBytes) return std::nullopt;
  QByteArray content;
  const bool ok = stream(entry, [&content, maxBytes](const char* data, std::int64_t size) {
    // Counts the real bytes, since the declared size may be too low: with a limit of 100, an entry
    // declaring 40 but yielding 300 stops here, and the caller gets nothing.
    if (content.size() + size > maxBytes) return false;
    content.append(data, static_cast<qsizetype>(size));
    return true;
  });
  if (!ok) return std::nullopt;
  return content;
}

}  // namespace zelk
