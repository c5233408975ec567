#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

// Shown under a join dialog's field while its name is not a single channel.
inline const QString kBadChannelNameText =
    QStringLiteral("Nombre de canal no válido: sin espacios ni comas");

// The small dialogs the chat screen opens itself.

// "Unirse a canal": a channel name and an optional key.
class JoinChannelDialog : public QDialog
{
    Q_OBJECT
public:
    explicit JoinChannelDialog(QWidget *parent = nullptr);

Q_SIGNALS:
    // The name with "#" in front; the key when one was typed.
    void joinRequested(const QString &channel, const std::optional<QString> &key);

private:
    void submit();
    QLineEdit *m_name;
    QLineEdit *m_key;
    QLabel *m_problem = nullptr;
};

// The server refused a JOIN: the reason, and for a wrong key a field to try again.
class JoinRefusedDialog : public QDialog
{
    Q_OBJECT
public:
    JoinRefusedDialog(const QString &channel, const QString &serverText, const QString &numeric,
                      QWidget *parent = nullptr);
    static QString titleFor(const QString &numeric);

Q_SIGNALS:
    void retryWithKey(const QString &channel, const QString &key);

private:
    QString m_channel;
    QLineEdit *m_key = nullptr;
};

// An invitation to a channel, with an optional key.
class InvitationDialog : public QDialog
{
    Q_OBJECT
public:
    InvitationDialog(const QString &nick, const QString &channel, QWidget *parent = nullptr);

Q_SIGNALS:
    void accepted(const QString &channel, const std::optional<QString> &key);

private:
    QLineEdit *m_key;
};

// "Atajos de teclado".
class ShortcutsHelpDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ShortcutsHelpDialog(QWidget *parent = nullptr);
    static QStringList lines();
};
