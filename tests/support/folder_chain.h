#pragma once
#include <QString>

namespace zelk::testing {

// A chain of `levels` folders named "d" below `folder`, each made from the
// one above it by descriptor (the paths of a long chain outgrow what a path
// may name), with a file "f.txt" holding its level's number in every
// `fileEvery`-th level (none when 0). Answers whether it was all made.
bool makeFolderChain(const QString& folder, int levels, int fileEvery);
// The path of the chain's file at `level`, relative to the chain's folder.
QString folderChainFile(int level);
// Takes such a chain away, whatever its depth: down to its end, then up
// through "..", two folders open at a time.
void removeFolderChain(const QString& folder);

}  // namespace zelk::testing
