#pragma once

#include <QDialog>

class QPushButton;

// "Centro de Ayuda Parlanet" (the main menu's "Atención al usuario"): join the help channel,
// remote support, the ticket page in the browser, or an error report from inside the app.
// The first, second and fourth close the sheet and ask the chat screen through the signals.
class HelpCenterSheet : public QDialog
{
    Q_OBJECT
public:
    HelpCenterSheet(QString supportTicketsUrl, QWidget *parent = nullptr);

    QPushButton *helpChannelButton() const { return m_helpChannel; }
    QPushButton *remoteSupportButton() const { return m_remote; }
    QPushButton *ticketButton() const { return m_ticket; }
    QPushButton *errorReportButton() const { return m_report; }

Q_SIGNALS:
    void joinHelpChannelRequested();
    void remoteSupportRequested();
    void errorReportRequested();

private:
    void openTicketPage();

    QString m_ticketsUrl;
    QPushButton *m_helpChannel;
    QPushButton *m_remote;
    QPushButton *m_ticket;
    QPushButton *m_report;
};
