#pragma once
// Walks the files below a folder, handing each one's "/"-separated path
// relative to that folder and its full path.
#include <QString>

#include <functional>

namespace zelk {

enum class LinkFollowing {
  // Links are passed over, whatever they lead to.
  never,
  // Links are followed; a link to a folder already on the current path (a
  // loop) is passed over.
  always,
};

struct FileTreeWalk {
  LinkFollowing links = LinkFollowing::never;
  // Called for folders too when set, before their content.
  std::function<void(const QString& relative, const QString& path)> onFolder;
  // Called for each link passed over for where it leads (every link, with
  // `never`); the root itself is one when it is a link, with an empty
  // relative path. A link into a loop is passed over without a call.
  std::function<void(const QString& relative)> onLinkLeftOut;
};

// A missing root walks nothing; a folder that cannot be listed raises a
// FileSystemException. The root is judged as any entry: a root that is a
// link is walked only when the links rule would follow it.
void walkFiles(const QString& root, const FileTreeWalk& options,
               const std::function<void(const QString& relative, const QString& path)>& onFile);

}  // namespace zelk
