#include "app/shell/support_dialog.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kContentWidth = 420;
constexpr int kImageSize = 32;

QWidget* optionRow(const DonationOption& option, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(12);
  auto* image = new QLabel(row);
  image->setFixedSize(kImageSize, kImageSize);
  // The images ship with the payment integration, compiled in; until then
  // the placeholder shows. Never read from the working folder, where
  // anything may stand under the name.
  QPixmap picture(QStringLiteral(":/") + option.image);
  image->setPixmap(!picture.isNull()
                       ? picture.scaled(kImageSize, kImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : ZelkIcons::pixmap(ZelkIcons::kImageUnavailable, kImageSize,
                                           ZelkThemeContext::palette().textMuted, row->devicePixelRatioF()));
  layout->addWidget(image, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* label = new QLabel(option.label, row);
  setTextRole(label, ZelkTextRole::titleSmall);
  auto* description = new QLabel(option.description, row);
  description->setWordWrap(true);
  setTextRole(description, ZelkTextRole::bodySmall);
  texts->addWidget(label);
  texts->addWidget(description);
  layout->addLayout(texts, 1);
  return row;
}

}  // namespace

const std::vector<DonationOption>& donationOptions() {
  static const std::vector<DonationOption> options{
      {QStringLiteral("QRIS"), QStringLiteral("assets/brands/payment_methods/qris_0.webp"),
       QStringLiteral("Scan QRIS dengan e-wallet apa pun.")},
      {QStringLiteral("SeaBank"), QStringLiteral("assets/brands/payment_methods/seabank.webp"),
       QStringLiteral("Transfer bank SeaBank (no admin fee).")},
      {QStringLiteral("DANA"), QStringLiteral("assets/brands/payment_methods/dana.webp"),
       QStringLiteral("Transfer ke akun DANA.")},
      {QStringLiteral("GoPay"), QStringLiteral("assets/brands/payment_methods/gopay.svg"),
       QStringLiteral("Transfer ke akun GoPay.")},
      {QStringLiteral("Visa"), QStringLiteral("assets/brands/payment_methods/visa.svg"),
       QStringLiteral("Kartu Visa (via payment gateway).")},
  };
  return options;
}

void showSupportDialog(QWidget* parent) {
  auto* dialog = new QDialog(parent != nullptr ? parent->window() : nullptr);
  dialog->setObjectName(QStringLiteral("support-dialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Support Zelk Talvenor"));
  auto* layout = new QVBoxLayout(dialog);

  auto* title = new QLabel(QStringLiteral("♡  Support Zelk Talvenor"), dialog);
  title->setObjectName(QStringLiteral("support-dialog-title"));
  setTextRole(title, ZelkTextRole::titleLarge);
  layout->addWidget(title);

  auto* scroll = new QScrollArea(dialog);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setFixedWidth(kContentWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  auto* intro = new QLabel(QStringLiteral("Pilih metode pembayaran. Integrasi otomatis belum aktif — nomor/QR akan "
                                          "ditampilkan di sini setelah konfigurasi payment gateway."),
                           content);
  intro->setWordWrap(true);
  setTextRole(intro, ZelkTextRole::bodyMedium);
  column->addWidget(intro);
  column->addSpacing(8);
  for (const DonationOption& option : donationOptions()) column->addWidget(optionRow(option, content));
  scroll->setWidget(content);
  scroll->setMinimumWidth(kContentWidth + 8);
  layout->addWidget(scroll, 1);

  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* close = buttons->addButton(QStringLiteral("Tutup"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("support-dialog-close"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog->resize(kContentWidth + 48, 480);
  dialog->open();
}

}  // namespace zelk
