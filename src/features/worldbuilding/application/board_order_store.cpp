#include "features/worldbuilding/application/board_order_store.h"

#include "core/async/keyed_async_mutex.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>

namespace zelk {

namespace {

// One chain per manifest folder, shared by every store of the app.
KeyedAsyncMutex& saveChains() {
  static KeyedAsyncMutex chains;
  return chains;
}

QString chainKey(const QString& folder) {
  QString key = paths::normalize(QFileInfo(folder).absoluteFilePath());
#ifdef Q_OS_WIN
  key = key.toLower();
#endif
  return key;
}

// On a worker: the chain keeps the saves of one folder in order.
void writeOrderNow(const BoardOrderStore& store, const QString& folder, const QString& boardKey, QStringList ids) {
  BoardOrderMap map = store.load();
  map.set(boardKey, std::move(ids));
  Json document = Json::object();
  for (const auto& [key, order] : map.entries()) {
    Json list = Json::array();
    for (const QString& id : order) list.push_back(toStd(id));
    document[toStd(key)] = std::move(list);
  }
  // A link in the manifest folder's place would take the file out of the
  // project.
  fs::createFoldersInside(store.packageRoot(), folder);
  const QString file = store.file();
  fs::replaceFileAtomicallyInside(store.packageRoot(), file, QByteArray::fromStdString(toCompactJson(document)));
}

QCoro::Task<void> writeOrder(BoardOrderStore store, QString folder, QString boardKey, QStringList ids) {
  // The replacement flushes the file and its folder.
  auto write = [store, folder, boardKey, ids] { writeOrderNow(store, folder, boardKey, ids); };
  co_await async::runOnWorker(std::move(write));
}

}  // namespace

const QStringList* BoardOrderMap::find(const QString& boardKey) const {
  for (const auto& entry : m_entries) {
    if (entry.first == boardKey) return &entry.second;
  }
  return nullptr;
}

void BoardOrderMap::set(const QString& boardKey, QStringList ids) {
  for (auto& entry : m_entries) {
    if (entry.first == boardKey) {
      entry.second = std::move(ids);
      return;
    }
  }
  m_entries.emplace_back(boardKey, std::move(ids));
}

QString BoardOrderStore::file() const { return m_manifestDirectory + QLatin1Char('/') + kFileName; }

BoardOrderMap BoardOrderStore::load() const {
  BoardOrderMap map;
  try {
    const QString path = file();
    if (!fs::exists(path)) return map;
    QByteArray bytes;
    try {
      bytes = fs::readFile(path, fs::kStateFileMaxBytes);
    } catch (const fs::UnusableFileException&) {
      // Kept for the user; the next save starts a new file.
      fs::setAsideInside(m_packageRoot, path);
      return map;
    }
    const Json document = parseJson(bytes);
    if (!document.is_object()) return map;
    for (const auto& [key, value] : document.items()) {
      if (!value.is_array()) continue;
      QStringList ids;
      for (const Json& item : value) {
        if (item.is_string()) ids << toQString(item.get<std::string>());
      }
      map.set(toQString(key), std::move(ids));
    }
  } catch (const FormatException&) {
    return {};
  } catch (const FileSystemException&) {
    return {};
  }
  return map;
}

QCoro::Task<void> BoardOrderStore::save(QString boardKey, QStringList ids) const {
  // The chain's turn is taken now, at the call, so saves keep call order.
  const BoardOrderStore store = *this;
  const QString folder = m_manifestDirectory;
  return saveChains().run(chainKey(m_manifestDirectory),
                          [store, folder, boardKey, ids] { return writeOrder(store, folder, boardKey, ids); });
}

int BoardOrderStore::pendingFolderCount() { return int(saveChains().busyKeys()); }

}  // namespace zelk
