#include "platform/linux/linux_app_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zelk {

namespace {

// How many of `size` bytes at `offset` could be read: fewer at the end of
// the file.
size_t readAt(int fd, void* buffer, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool fits(uint64_t offset, uint64_t size, uint64_t fileSize) { return offset <= fileSize && size <= fileSize - offset; }

// A torn install leaves a truncated library, and the loader maps its
// segments beyond the end of the file: the first touch of them kills the
// process with SIGBUS. So the library must be a complete ELF shared object
// of this machine's kind, its headers and segments inside the file. Returns
// why it is not, or an empty text.
std::string incompleteLibraryReason(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  const auto fileSize = static_cast<uint64_t>(info.st_size);

  Elf64_Ehdr header{};
  const size_t headerBytes = readAt(fd, &header, sizeof header, 0);
  if (headerBytes >= SELFMAG && std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not an ELF file";
  if (headerBytes < sizeof header) return "the file is truncated (incomplete ELF header)";
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_type != ET_DYN ||
      header.e_phentsize != sizeof(Elf64_Phdr)) {
    return "not a 64-bit ELF shared object";
  }
  const uint64_t programHeaders = uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  if (header.e_phnum == 0 || !fits(header.e_phoff, programHeaders, fileSize)) {
    return "the file is truncated (program headers beyond its end)";
  }
  if (header.e_shoff != 0 && !fits(header.e_shoff, uint64_t{header.e_shnum} * header.e_shentsize, fileSize)) {
    return "the file is truncated (section headers beyond its end)";
  }
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    const auto offset = static_cast<off_t>(header.e_phoff + i * sizeof(Elf64_Phdr));
    if (readAt(fd, &segment, sizeof segment, offset) < sizeof segment) {
      return "the file is truncated (program headers beyond its end)";
    }
    if (segment.p_filesz != 0 && !fits(segment.p_offset, segment.p_filesz, fileSize)) {
      return "the file is truncated (a segment lies beyond its end)";
    }
  }
  return {};
}

}  // namespace

std::string programPath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

ZelkAppEntry loadAppLibrary(const std::string& libraryPath, std::string& error) {
  if (::access(libraryPath.c_str(), F_OK) != 0) {
    error = "the app library is missing: " + libraryPath;
    return nullptr;
  }
  const std::string incomplete = incompleteLibraryReason(libraryPath);
  if (!incomplete.empty()) {
    error = "cannot load the app library " + libraryPath + ": " + incomplete;
    return nullptr;
  }
  void* library = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    error = "cannot load the app library " + libraryPath + ": " + ::dlerror();
    return nullptr;
  }
  // The library stays loaded until the process ends: Qt's statics and
  // registered atexit handlers live in it.
  auto entry = reinterpret_cast<ZelkAppEntry>(::dlsym(library, ZELK_APP_ENTRY_SYMBOL));
  if (entry == nullptr) error = "the app library " + libraryPath + " has no entry '" ZELK_APP_ENTRY_SYMBOL "'";
  return entry;
}

}  // namespace zelk
