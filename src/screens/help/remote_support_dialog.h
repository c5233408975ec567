#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;

// "Soporte Remoto": how to get remote support through Chrome Remote Desktop, a button that
// opens its support page in the browser, "Cerrar", and "Ir a #ayuda" (closes, then runs the
// callback the chat screen gave).
class RemoteSupportDialog : public QDialog
{
    Q_OBJECT
public:
    // serviceBase: the remote-desktop service; its "/support" page is opened.
    RemoteSupportDialog(const QString &serviceBase, std::function<void()> goToHelp,
                        QWidget *parent = nullptr);

    QString supportPage() const { return m_page; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *goToHelpButton() const { return m_goToHelp; }

private:
    QString m_page;
    QPushButton *m_open;
    QPushButton *m_goToHelp;
};
