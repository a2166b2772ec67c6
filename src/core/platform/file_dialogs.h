#pragma once
// The platform's pickers for a file or a folder. A cancelled picker gives
// none. Tests substitute a fake that answers at once.
#include "core/state/provider.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QFileDialog;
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
//
// A picker is kept, hidden and unparented, once its pick has ended, and
// shown again for the next: a QFileDialog saves its history through
// QSettings when it is destroyed, and QSettings flushes that file on the
// window's thread. So pickers are destroyed only with this object (at the
// app's end), or with a window closed under one open. There are as many as
// picks were ever open at once: one, unless two windows each had one.
class QtFileDialogs final : public FileDialogs {
 public:
  QtFileDialogs() = default;
  ~QtFileDialogs() override;
  QtFileDialogs(const QtFileDialogs&) = delete;
  QtFileDialogs& operator=(const QtFileDialogs&) = delete;

  QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, std::vector<FileTypeGroup> groups) override;
  QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent) override;

 private:
  // A kept picker, or a new one, over `parent`.
  QFileDialog* pickerOver(QWidget* parent);
  // Hidden until the next pick.
  void keep(QFileDialog* dialog);
  QCoro::Task<std::optional<QString>> run(QFileDialog* shown);

  std::vector<QPointer<QFileDialog>> m_idle;
};

std::shared_ptr<FileDialogs> buildFileDialogs(Ref ref);

inline const Provider<std::shared_ptr<FileDialogs>> fileDialogsProvider{"fileDialogsProvider", buildFileDialogs};

}  // namespace zelk
