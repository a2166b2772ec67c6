// The power-cut model of the crash child (see power_cut_recorder.h).
//
// What is on the disk is kept per file, by inode and a generation that a
// new file or folder of a reused inode starts afresh: a file's bytes as its
// last flush found them, a folder's names as its last flush listed them.
// The tree a power cut leaves is walked from the watched root through the
// flushed names only. Its own files go below the recorder's folder, which
// lies outside the watched root, so none of what it does is counted.
#include "child/power_cut_recorder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Key {
  dev_t device = 0;
  ino_t inode = 0;
  unsigned generation = 0;
  bool operator<(const Key& other) const {
    return std::tie(device, inode, generation) < std::tie(other.device, other.inode, other.generation);
  }
};

struct Entry {
  std::string name;
  Key key;
  char kind = 'f';     // 'd' folder, 'f' file, 'l' link
  std::string target;  // of a link
};

struct Model {
  std::mutex mutex;
  bool on = false;
  std::string root;
  std::string folder;
  Key rootKey;
  std::map<std::pair<dev_t, ino_t>, unsigned> generations;
  std::map<Key, std::vector<Entry>> listings;  // flushed names per folder
  std::map<Key, std::string> bytes;            // flushed content per file: a file of the recorder's
  std::vector<std::string> claims;
  std::size_t claimsAtLastCut = 0;
  bool changedSinceCut = true;
  long cuts = 0;
  long copies = 0;
};

Model& model() {
  static Model* m = new Model;  // outlives static destruction, as threads may still flush
  return *m;
}

Key keyOf(Model& m, const struct stat& info) {
  const auto found = m.generations.find({info.st_dev, info.st_ino});
  return {info.st_dev, info.st_ino, found == m.generations.end() ? 0u : found->second};
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Keeps what the file at `fd` holds now as its flushed content. A
// write-only descriptor is read through a descriptor of its own; the
// database's files are always open for reading, so no second descriptor
// of theirs is ever opened and closed (that would drop the locks).
void keepBytes(Model& m, int fd, const Key& key) {
  int in = fd;
  char buffer[1 << 16];
  if (::pread(fd, buffer, 0, 0) < 0 && errno == EBADF) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    in = ::open(link, O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
  }
  const std::string copy = m.folder + "/data/" + std::to_string(++m.copies);
  const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out >= 0) {
    off_t offset = 0;
    for (;;) {
      const ssize_t n = ::pread(in, buffer, sizeof buffer, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || !writeAll(out, buffer, static_cast<std::size_t>(n))) break;
      offset += n;
    }
    ::close(out);
    m.bytes[key] = copy;
  }
  if (in != fd) ::close(in);
}

// Keeps the names the folder at `fd` holds now as its flushed names.
void keepNames(Model& m, int fd, const Key& key) {
  const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* dir = ::fdopendir(listed);
  if (dir == nullptr) {
    ::close(listed);
    return;
  }
  std::vector<Entry> entries;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    Entry entry{name, keyOf(m, info), 'f', {}};
    if (S_ISDIR(info.st_mode)) {
      entry.kind = 'd';
    } else if (S_ISLNK(info.st_mode)) {
      entry.kind = 'l';
      char target[4096];
      const ssize_t n = ::readlinkat(::dirfd(dir), item->d_name, target, sizeof target - 1);
      if (n < 0) continue;
      entry.target.assign(target, static_cast<std::size_t>(n));
    } else if (!S_ISREG(info.st_mode)) {
      continue;
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  m.listings[key] = std::move(entries);
}

// The readable descriptors this process holds, by file: a file one of them
// reads is read through it, never through one opened and closed beside it.
using HeldFiles = std::map<std::pair<dev_t, ino_t>, int>;

HeldFiles heldFiles() {
  HeldFiles held;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return held;
  while (const dirent* item = ::readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(item->d_name, &end, 10);
    if (end == item->d_name || *end != '\0' || fd == ::dirfd(dir)) continue;
    struct stat info {};
    const int flags = ::fcntl(static_cast<int>(fd), F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY || ::fstat(static_cast<int>(fd), &info) != 0) continue;
    if (S_ISREG(info.st_mode)) held.try_emplace({info.st_dev, info.st_ino}, static_cast<int>(fd));
  }
  ::closedir(dir);
  return held;
}

// Everything below the folder at `fd` as it is now: what a flush of the
// whole file system keeps.
void keepTree(Model& m, int fd, const HeldFiles& held, int depth) {
  struct stat info {};
  if (depth > 64 || ::fstat(fd, &info) != 0) return;
  const Key key = keyOf(m, info);
  keepNames(m, fd, key);
  for (const Entry& entry : m.listings[key]) {
    if (entry.kind == 'l') continue;
    const auto open = held.find({entry.key.device, entry.key.inode});
    if (entry.kind == 'f' && open != held.end()) {
      keepBytes(m, open->second, entry.key);
      continue;
    }
    const int child = ::openat(fd, entry.name.c_str(),
                               (entry.kind == 'd' ? O_DIRECTORY : 0) | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) continue;
    if (entry.kind == 'd') {
      keepTree(m, child, held, depth + 1);
    } else {
      keepBytes(m, child, entry.key);
    }
    ::close(child);
  }
}

void writeTree(Model& m, std::FILE* out, const Key& folder, const std::string& relative, int depth) {
  const auto listing = m.listings.find(folder);
  if (depth > 64 || listing == m.listings.end()) return;
  for (const Entry& entry : listing->second) {
    const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
    if (entry.kind == 'd') {
      std::fprintf(out, "D\t%s\n", path.c_str());
      writeTree(m, out, entry.key, path, depth + 1);
    } else if (entry.kind == 'l') {
      std::fprintf(out, "L\t%s\t%s\n", path.c_str(), entry.target.c_str());
    } else {
      const auto content = m.bytes.find(entry.key);
      std::fprintf(out, "F\t%s\t%s\n", path.c_str(), content == m.bytes.end() ? "" : content->second.c_str());
    }
  }
}

// The tree a power cut now would leave, and what the app had called saved.
void writeCut(Model& m) {
  if (!m.changedSinceCut && m.claims.size() == m.claimsAtLastCut) return;
  const std::string file = m.folder + "/cut-" + std::to_string(++m.cuts) + ".txt";
  std::FILE* out = std::fopen(file.c_str(), "we");
  if (out == nullptr) return;
  writeTree(m, out, m.rootKey, "", 0);
  for (const std::string& claim : m.claims) std::fprintf(out, "C\t%s\n", claim.c_str());
  std::fclose(out);
  m.changedSinceCut = false;
  m.claimsAtLastCut = m.claims.size();
}

void renew(Model& m, const struct stat& info) { ++m.generations[{info.st_dev, info.st_ino}]; }

}  // namespace

extern "C" {

void power_cut_arm(const char* root, const char* folder) {
  Model& m = model();
  const std::lock_guard<std::mutex> hold(m.mutex);
  m.on = false;
  if (root == nullptr || folder == nullptr || *folder == '\0') return;
  m.root = root;
  m.folder = folder;
  ::mkdir(m.folder.c_str(), 0755);
  ::mkdir((m.folder + "/data").c_str(), 0755);
  const int fd = ::open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return;
  m.rootKey = keyOf(m, info);
  // What the fixture holds before the operation is on the disk.
  keepTree(m, fd, heldFiles(), 0);
  ::close(fd);
  m.on = true;
}

void power_cut_finish(void) {
  Model& m = model();
  const std::lock_guard<std::mutex> hold(m.mutex);
  if (!m.on) return;
  writeCut(m);
  m.on = false;
}

void power_cut_created(int fd) {
  Model& m = model();
  const std::lock_guard<std::mutex> hold(m.mutex);
  struct stat info {};
  if (m.on && ::fstat(fd, &info) == 0) renew(m, info);
}

void power_cut_made_folder(int dirfd, const char* path) {
  Model& m = model();
  const std::lock_guard<std::mutex> hold(m.mutex);
  struct stat info {};
  if (m.on && ::fstatat(dirfd, path, &info, AT_SYMLINK_NOFOLLOW) == 0) renew(m, info);
}

void power_cut_flushing(int fd) {
  Model& m = model();
  const std::lock_guard<std::mutex> hold(m.mutex);
  struct stat info {};
  if (!m.on || ::fstat(fd, &info) != 0) return;
  // A cut just before the flush: everything since the last one is lost.
  writeCut(m);
  const Key key = keyOf(m, info);
  if (S_ISDIR(info.st_mode)) {
    keepNames(m, fd, key);
  } else if (S_ISREG(info.st_mode)) {
    keepBytes(m, fd, key);
  }
  m.changedSinceCut = true;
}

void power_cut_flushing_everything(void) {
  Model& m = model();
  const std::lock_guard<std::mutex> hold(m.mutex);
  if (!m.on) return;
  writeCut(m);
  const int fd = ::open(m.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  keepTree(m, fd, heldFiles(), 0);
  ::close(fd);
  m.changedSinceCut = true;
}

void power_cut_claim(const char* text) {
  Model& m = model();
  const std::lock_guard<std::mutex> hold(m.mutex);
  if (m.on) m.claims.emplace_back(text);
}

}  // extern "C"
