#pragma once
// The platform's pickers for a file or a folder. A cancelled picker gives
// none. Tests substitute a fake that answers at once.
#include "core/state/provider.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace zelk {

// One entry of a picker's type list: "Images" with png, jpg, jpeg, webp.
struct FileTypeGroup {
  QString label;
  QStringList extensions;  // without dots
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // An existing file of one of the groups (any file when there are none).
  virtual QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, std::vector<FileTypeGroup> groups) = 0;
  virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent) = 0;
};

// QFileDialog, window-modal over `parent` and not blocking the event loop.
class QtFileDialogs final : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, std::vector<FileTypeGroup> groups) override;
  QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent) override;
};

std::shared_ptr<FileDialogs> buildFileDialogs(Ref ref);

inline const Provider<std::shared_ptr<FileDialogs>> fileDialogsProvider{"fileDialogsProvider", buildFileDialogs};

}  // namespace zelk
