#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QrCodeView;

// "Comparte Parlanet": the network's web chat address as a QR code and as text.
class AppShareDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AppShareDialog(const QString &webChatBaseUrl, QWidget *parent = nullptr);

    QrCodeView *code() const { return m_code; }
    QLabel *address() const { return m_address; }
    QPushButton *closeButton() const { return m_close; }

private:
    QrCodeView *m_code;
    QLabel *m_address;
    QPushButton *m_close;
};
