/*
 * Shows one address twice, as a QR code to scan and as text to select and copy. The constructor
 * builds the whole dialog; the address is only passed in, and no method here changes it later. The
 * widgets hang under the dialog, so Qt frees them with it.
 */
#include "screens/settings/app_share_dialog.h"

#include "ui/qr_code_view.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AppShareDialog::AppShareDialog(const QString &webChatBaseUrl, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("appShareDialog"));
    const QString title = QStringLiteral("Comparte Parlanet");
    setWindowTitle(title);
    setAccessibleName(title);
    auto *v = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 4);
    heading->setFont(hf);
    v->addWidget(heading);
    auto *hint = new QLabel(QStringLiteral("Escanea el código con tu móvil para abrir Parlanet."),
                            this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    v->addWidget(hint);
    v->addSpacing(16);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("qrBox"));
    // The #qrBox selector keeps the border and padding colour off child widgets, and the fixed
    // white stays behind the code in a dark theme too.
    box->setStyleSheet(QStringLiteral(
        "QFrame#qrBox { background: white; border-radius: 12px; border: 1px solid #C4C7CF; }"));
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(12, 12, 12, 12);
    m_code = new QrCodeView(webChatBaseUrl, 220, 10, QColor(0x3B, 0x82, 0xF6), box);
    bl->addWidget(m_code);
    v->addWidget(box, 0, Qt::AlignHCenter);
    v->addSpacing(16);

    m_address = new QLabel(webChatBaseUrl, this);
    // QLabel guesses the format by default; plain text shows the address literally even if it
    // holds something that reads as markup.
    m_address->setTextFormat(Qt::PlainText);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_address->setAlignment(Qt::AlignCenter);
    m_address->setStyleSheet(QStringLiteral("color: #3B82F6; font-weight: 600;"));
    m_address->setAccessibleName(QStringLiteral("Dirección del chat web"));
    v->addWidget(m_address);

    m_close = new QPushButton(QStringLiteral("Cerrar"), this);
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // The stretch before the button keeps it at the trailing edge.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_close);
    v->addLayout(row);
}
