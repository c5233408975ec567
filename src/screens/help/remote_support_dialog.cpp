/*
 * Builds a modal dialog that explains how to get remote support and offers one button for the
 * support page and one for the help channel. Its constructor does the whole job: it works out the
 * page address, lays out the widgets and wires the buttons. After that the clicks act on the
 * stored address and the captured callback.
 */
#include "screens/help/remote_support_dialog.h"

#include "models/web_address.h"
#include "screens/help/help_widgets.h"
#include "ui/external_link.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RemoteSupportDialog::RemoteSupportDialog(const QString &serviceBase, std::function<void()> goToHelp,
                                         QWidget *parent)
    : QDialog(parent)
{
    m_page = webAddress(serviceBase.trimmed(), u"/support");
    setObjectName(QStringLiteral("remoteSupport"));
    // The title comes first, because the accessible name and the header row below both read it
    // back through windowTitle().
    setWindowTitle(QStringLiteral("Soporte Remoto"));
    setAccessibleName(windowTitle());
    setModal(true);
    setMinimumWidth(420);
    setMaximumSize(560, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(HelpWidgets::header(this, QStringLiteral("🖥️"), windowTitle(),
                                          QStringLiteral("Chrome Remote Desktop"), this));
    auto *text = new QLabel(
        QStringLiteral("Para recibir soporte remoto usa Chrome Remote Desktop en el navegador. "
                       "Chrome ofrece la mejor experiencia (WebRTC y funciones necesarias)."),
        this);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addWidget(HelpWidgets::infoBox(
        QStringLiteral("ℹ️"),
        QStringLiteral("Si usas otro navegador, la experiencia puede ser limitada. Se recomienda "
                       "Chrome."),
        UiTheme::primary(), this));
    m_open = HelpWidgets::wideButton(QStringLiteral("↗  Abrir Chrome Remote Desktop - Soporte"),
                                     true, this);
    // A screen reader gets the label without the arrow sign.
    m_open->setAccessibleName(QStringLiteral("Abrir Chrome Remote Desktop - Soporte"));
    column->addWidget(m_open);
    connect(m_open, &QPushButton::clicked, this, [this] { openExternalLink(m_page, this); });

    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setMinimumHeight(40);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(close, 1);
    m_goToHelp = new QPushButton(QStringLiteral("Ir a #ayuda"), this);
    m_goToHelp->setAccessibleName(QStringLiteral("Ir a #ayuda"));
    m_goToHelp->setMinimumHeight(40);
    UiTheme::setButtonRole(m_goToHelp, "primary");
    // The lambda owns the callback for as long as the button is connected. accept() runs first, so
    // the modal dialog is already closed when the callback acts; an empty callback just closes it.
    connect(m_goToHelp, &QPushButton::clicked, this, [this, goToHelp = std::move(goToHelp)] {
        accept();
        if (goToHelp)
            goToHelp();
    });
    // Stretch 1 to 2: at the minimum width, 420 - 40 of margins - 12 of spacing leaves 368 px,
    // about 123 for "Cerrar" and 245 here.
    footer->addWidget(m_goToHelp, 2);
    column->addLayout(footer);
}
