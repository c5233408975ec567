#pragma once

#include "models/chat_message.h"

#include <QDialog>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QButtonGroup;
class MessageTagStore;

// The dialogs that act on one message. Each submit function answers whether the service took
// the action: only then the dialog closes; otherwise it stays open with what was typed.

// "Responder a <nick>": the quoted text and the answer.
class ReplyDialog : public QDialog
{
    Q_OBJECT
public:
    ReplyDialog(const ChatMessage &message, std::function<bool(const QString &)> submit,
                QWidget *parent = nullptr);
    QPlainTextEdit *field() const { return m_field; }
    QLabel *quote() const { return m_quote; }
    QPushButton *sendButton() const { return m_send; }

private:
    QPlainTextEdit *m_field;
    QLabel *m_quote;
    QPushButton *m_send;
};

// "Editar mensaje": the text to change.
class EditMessageDialog : public QDialog
{
    Q_OBJECT
public:
    EditMessageDialog(const ChatMessage &message, std::function<bool(const QString &)> submit,
                      QWidget *parent = nullptr);
    QPlainTextEdit *field() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }

private:
    QPlainTextEdit *m_field;
    QPushButton *m_save;
};

// "Mensaje original de <nick>": the answered text and how many answer it.
class RepliedMessageDialog : public QDialog
{
    Q_OBJECT
public:
    RepliedMessageDialog(const ChatMessage &original, int replyCount, QWidget *parent = nullptr);
};

// "Hilo · n respuestas": the root and its replies, re-read every 0.9 s while open, and a field
// to answer in the thread.
class ThreadSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 900;
    ThreadSheet(const ChatMessage &root, std::function<QList<ChatMessage>()> replies,
                std::function<bool(const QString &)> send, QWidget *parent = nullptr);
    QString title() const;
    QStringList rows() const;
    QLineEdit *field() const { return m_field; }
    QPushButton *sendButton() const { return m_send; }
    // Re-reads the replies now; rebuilds when their number changed.
    void refresh();

private:
    void rebuild();
    void submit();
    ChatMessage m_root;
    std::function<QList<ChatMessage>()> m_replies;
    std::function<bool(const QString &)> m_sendFn;
    QList<ChatMessage> m_shown;
    QLabel *m_title;
    QListWidget *m_list;
    QLineEdit *m_field;
    QPushButton *m_send;
    QTimer *m_timer;
};

// "Mensaje temporal": 1, 5, 10, 30 or 60 minutes, 5 chosen at first.
class TemporaryMessageDialog : public QDialog
{
    Q_OBJECT
public:
    TemporaryMessageDialog(std::function<bool(int minutes)> apply, QWidget *parent = nullptr);
    static const QList<int> &durations();
    int chosenMinutes() const;
    void choose(int minutes);
    QPushButton *applyButton() const { return m_apply; }

private:
    QButtonGroup *m_group;
    QPushButton *m_apply;
};

// "Etiquetas del mensaje": the tags to toggle on a channel message, and a new one.
class MessageTagDialog : public QDialog
{
    Q_OBJECT
public:
    MessageTagDialog(const ChatMessage &message, MessageTagStore &store, quint32 accentArgb,
                     QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    QPushButton *createButton() const { return m_create; }
    // The toggle of each tag, by tag id.
    QList<QPushButton *> toggles() const;

private:
    void rebuildToggles();
    ChatMessage m_message;
    MessageTagStore &m_store;
    quint32 m_accent;
    QWidget *m_toggleBox;
    QLabel *m_hint;
    QLineEdit *m_name;
    QPushButton *m_create;
};

// "Mis favoritos (n)": one row per favourite; choosing one asks to jump to it, its star
// takes it out of the favourites.
class FavouritesDialog : public QDialog
{
    Q_OBJECT
public:
    FavouritesDialog(const QList<ChatMessage> &favourites, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }
    // The star button of a row ("Favorito"); null past the end.
    QAbstractButton *starOf(int row) const;
    static QString rowText(const ChatMessage &message);

Q_SIGNALS:
    void jumpRequested(const ChatMessage &message);
    void removeRequested(const ChatMessage &message);

private:
    void dropRow(int row);
    void showCount();

    QList<ChatMessage> m_favourites;
    QLabel *m_heading;
    QLabel *m_empty;
    QListWidget *m_list;
};

// The two confirmations that delete stored private history: every private conversation
// (nick empty) or the one with the nick.
class ClearPrivateHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ClearPrivateHistoryDialog(const QString &nick, QWidget *parent = nullptr);
    QPushButton *confirmButton() const { return m_confirm; }

private:
    QPushButton *m_confirm;
};
