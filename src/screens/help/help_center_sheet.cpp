/*
 * Lays out the help menu's buttons and turns clicks into requests. Joining the help channel,
 * remote support and the error report close the sheet and emit a signal for the owner to act on,
 * while the ticket button opens the support page itself and leaves the sheet open. The look comes
 * from HelpWidgets; the sheet's own state is the ticket address and the button pointers.
 */
#include "screens/help/help_center_sheet.h"

#include "screens/help/help_widgets.h"
#include "ui/external_link.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

HelpCenterSheet::HelpCenterSheet(QString supportTicketsUrl, QWidget *parent)
    : QDialog(parent)
    , m_ticketsUrl(std::move(supportTicketsUrl))
{
    setObjectName(QStringLiteral("helpCenter"));
    const QString title = QStringLiteral("Centro de Ayuda Parlanet");
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(
        HelpWidgets::header(this, QStringLiteral("💬"), title,
                            QStringLiteral("Elige cómo quieres contactar con soporte."), this));
    column->addSpacing(4);
    m_helpChannel = HelpWidgets::wideButton(QStringLiteral("💬  Entrar en #Ayuda"), true, this);
    // wideButton() has used the whole text, emoji included, as the accessible name. This replaces
    // it with the words alone, so it must come after that call; the other three buttons do the
    // same.
    m_helpChannel->setAccessibleName(QStringLiteral("Entrar en #Ayuda"));
    column->addWidget(m_helpChannel);
    m_remote =
        HelpWidgets::wideButton(QStringLiteral("🖥️  Soporte Remoto (Chrome)"), true, this);
    m_remote->setAccessibleName(QStringLiteral("Soporte Remoto (Chrome)"));
    column->addWidget(m_remote);
    m_ticket = HelpWidgets::wideButton(QStringLiteral("🎧  Enviar ticket en la web"), false, this);
    m_ticket->setAccessibleName(QStringLiteral("Enviar ticket en la web"));
    column->addWidget(m_ticket);
    column->addWidget(HelpWidgets::note(
        QStringLiteral("La web de soporte se abrirá en tu navegador para crear un ticket en el "
                       "Centro de Ayuda de IRC Parlanet."),
        this));
    m_report = HelpWidgets::wideButton(QStringLiteral("🐞  Enviar un error"), false, this);
    m_report->setAccessibleName(QStringLiteral("Enviar un error"));
    column->addWidget(m_report);
    column->addWidget(HelpWidgets::note(
        QStringLiteral("Notifica un problema directamente al equipo sin salir de la app. Los "
                       "reportes llegan de forma anónima."),
        this));

    // accept() comes first in these handlers: the sheet is modal, and it should be out of the way
    // before the receiver opens something of its own.
    connect(m_helpChannel, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT joinHelpChannelRequested();
    });
    connect(m_remote, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT remoteSupportRequested();
    });
    connect(m_ticket, &QPushButton::clicked, this, &HelpCenterSheet::openTicketPage);
    connect(m_report, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT errorReportRequested();
    });
}

// An address that is only a scheme and host gets the path "/"; one that already has a path such as
// "/ayuda" keeps it. A query, if present, is kept in both cases.
void HelpCenterSheet::openTicketPage()
{
    QUrl page(m_ticketsUrl);
    if (page.path().isEmpty())
        page.setPath(QStringLiteral("/"));
    openExternalLink(page.toString(), this);
}
