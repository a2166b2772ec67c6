// The support dialog's pictures are the app's own: a file that happens to
// stand under the same name in the working folder is never read (it could
// be anything, a pipe that blocks the UI thread among them).
#include "app/shell/support_dialog.h"
#include "support/temp_folders.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace zelk {
namespace {

TEST(SupportDialogTest, NoPictureIsReadFromTheWorkingFolder) {
  QTemporaryDir folder;
  QImage planted(32, 32, QImage::Format_RGB32);
  planted.fill(Qt::red);
  for (const DonationOption& option : donationOptions()) {
    const QString path = folder.filePath(option.image);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (path.endsWith(QLatin1String(".svg"))) {
      testing::writeTextFile(path, R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)"
                                   R"(<rect width="32" height="32" fill="#ff0000"/></svg>)");
    } else {
      ASSERT_TRUE(planted.save(path)) << path.toStdString();
    }
  }
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  QWidget window;
  window.show();
  showSupportDialog(&window);
  QDir::setCurrent(before);
  auto* dialog = window.findChild<QDialog*>();
  ASSERT_NE(dialog, nullptr);
  int pictures = 0;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) {
    const QPixmap shown = label->pixmap();
    if (shown.isNull()) continue;
    ++pictures;
    const QImage image = shown.toImage();
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_FALSE(centre.red() > 200 && centre.green() < 60 && centre.blue() < 60) << "a planted picture shows";
  }
  EXPECT_GE(pictures, int(donationOptions().size()));
  dialog->close();
}

}  // namespace
}  // namespace zelk
