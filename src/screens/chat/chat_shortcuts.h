#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>

class QShortcut;
class QWidget;

// The chat screen's keyboard layer: twelve actions, each bound with Ctrl and, equally, with
// Cmd (Meta here), 26 bindings in all. The layer keeps no state of its own; the screen gives it
// one callback per action. A binding whose action has no callback is left to whoever else binds
// the key (the composer binds Ctrl+N itself).
class ChatShortcuts : public QObject
{
    Q_OBJECT
public:
    enum class Action {
        search,
        nextResult,
        newChannel,
        closeTab,
        preferences,
        exportLogs,
        channelList,
        help,
        privateMessage,
        contacts,
        seasonRanking,
        jump,
    };

    struct Binding
    {
        QKeySequence keys;
        Action action;
    };

    ChatShortcuts(QWidget *host, QHash<Action, std::function<void()>> actions);

    // Every binding, the Ctrl form of each row before its Cmd form.
    static QList<Binding> bindings();
    // The shortcuts this layer installed on its host.
    const QList<QShortcut *> &shortcuts() const { return m_shortcuts; }

private:
    QList<QShortcut *> m_shortcuts;
};
