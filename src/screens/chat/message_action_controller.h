#pragma once

#include "models/chat_message.h"
#include "state/messages/message_actions.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <optional>

class AppState;
class MessageActionBar;
class MessageListView;
#include <QDialog>
class QMenu;
class QTimer;
class QWidget;

// What the user does with one message of the list: the right-click menu, the action bar over
// the hovered or selected row and its "Más opciones" menu, and the dialogs they open. Dialogs
// and menus are children of `dialogParent` and end with it.
class MessageActionController : public QObject
{
    Q_OBJECT
public:
    MessageActionController(AppState &state, MessageListView *list, QWidget *dialogParent);
    ~MessageActionController() override;

    MessageActions::Facts factsFor(const ChatMessage &message) const;
    MessageActionBar *bar() const { return m_bar; }
    // The message the bar stands for, while it shows.
    std::optional<ChatMessage> barMessage() const;
    // Places the bar over that row of the list (an invalid index hides it).
    void showBarFor(const QModelIndex &index);

    // The menus, shown at the point; each runs its choice.
    QMenu *openContextMenu(const ChatMessage &message, const QPoint &globalPos);
    QMenu *openMoreMenu(const ChatMessage &message, const QPoint &globalPos);
    QMenu *openReactionMenu(const ChatMessage &message, const QPoint &globalPos);
    // Runs a menu or bar value for the message; unknown values do nothing.
    void dispatch(const QString &value, const ChatMessage &message);

    // Replies held for the message in its conversation (the service's, else the list's).
    QList<ChatMessage> repliesTo(const ChatMessage &root) const;
    QDialog *openThread(const ChatMessage &message);
    QDialog *openFavourites();
    // "Mensaje original de <nick>" for the message this one answers.
    QDialog *openRepliedMessage(const ChatMessage &answer);
    // "Borrar todo el historial de privados" / "Borrar historial del privado" with the nick;
    // confirming deletes the stored history and tells how it went.
    QDialog *confirmClearAllPrivateHistory();
    QDialog *confirmClearPrivateHistory(const QString &nick);
    // How long a minute of "Mensaje temporal" lasts (tests shorten it).
    void setMinuteMs(int ms) { m_minuteMs = ms; }
    // The dialog last opened, while it is open.
    QDialog *currentDialog() const
    {
        return m_dialog && m_dialog->isVisible() ? m_dialog : nullptr;
    }

Q_SIGNALS:
    // A notice for the screen: text, duration in ms, kind (0 plain, 1 success, 2 error).
    void notice(const QString &text, int durationMs, int kind);
    // "Mis favoritos": the user chose this message.
    void jumpRequested(const ChatMessage &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void react(const ChatMessage &message, const QString &emoji);
    void copyText(const ChatMessage &message);
    void copyLink(const ChatMessage &message);
    QDialog *keep(QDialog *dialog);
    QString conversation() const;

    AppState &m_state;
    QPointer<MessageListView> m_list;
    QPointer<QWidget> m_parent;
    MessageActionBar *m_bar;
    QPersistentModelIndex m_barRow;
    std::optional<ChatMessage> m_barMessage;
    QTimer *m_hideTimer;
    QTimer *m_countdown;
    void updateCountdown();
    QPointer<QDialog> m_dialog;
    int m_minuteMs = 60 * 1000;
};
