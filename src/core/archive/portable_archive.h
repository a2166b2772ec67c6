#pragma once
// A ZIP file opened for reading through its central directory. Entry
// contents are streamed on demand and never held whole, so an archive of any
// size can be checked and unpacked in bounded memory. Move-only; not shared
// between threads.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelk {

struct PortableArchiveEntry {
  enum class Kind { file, folder, link };
  QString name;
  Kind kind = Kind::file;
  // As the central directory declares it; a damaged entry may hold more.
  std::int64_t declaredSize = 0;
  std::uint64_t index = 0;
};

class PortableArchive {
 public:
  // Reads the central directory. A file that is not a readable ZIP fails
  // with a FormatException naming the ZIP reader's reason; a missing file
  // with a FileSystemException.
  static PortableArchive open(const QString& file);

  PortableArchive(PortableArchive&&) noexcept;
  PortableArchive& operator=(PortableArchive&&) noexcept;
  ~PortableArchive();

  const QString& file() const;
  // In archive order.
  const std::vector<PortableArchiveEntry>& entries() const;
  // The file entry of exactly that name, if any.
  const PortableArchiveEntry* findFile(const QString& name) const;

  // Hands the entry's bytes to `sink` in chunks; false when the content
  // cannot be read (bad compressed data, CRC mismatch) or `sink` returns
  // false. A sink must not assume anything of a partial run.
  bool stream(const PortableArchiveEntry& entry,
              const std::function<bool(const char* data, std::int64_t size)>& sink) const;
  // The whole content of a small entry; none when it cannot be read or is
  // larger than `maxBytes`.
  std::optional<QByteArray> read(const PortableArchiveEntry& entry, std::int64_t maxBytes) const;

 private:
  struct State;
  explicit PortableArchive(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

}  // namespace zelk
