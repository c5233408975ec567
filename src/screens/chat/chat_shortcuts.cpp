#include "screens/chat/chat_shortcuts.h"

#include <QShortcut>
#include <QWidget>

QList<ChatShortcuts::Binding> ChatShortcuts::bindings()
{
    struct Row
    {
        Qt::Key key;
        bool shift;
        Action action;
    };
    static const Row rows[] = {
        {Qt::Key_F, false, Action::search},
        {Qt::Key_G, false, Action::nextResult},
        // Ctrl+K is the composer's colour, as in every IRC client.
        {Qt::Key_N, true, Action::newChannel},
        {Qt::Key_W, false, Action::closeTab},
        {Qt::Key_Comma, false, Action::preferences},
        {Qt::Key_E, false, Action::exportLogs},
        {Qt::Key_L, false, Action::channelList},
        {Qt::Key_Slash, false, Action::help},
        {Qt::Key_N, false, Action::privateMessage},
        {Qt::Key_A, true, Action::contacts},
        {Qt::Key_R, true, Action::seasonRanking},
        {Qt::Key_J, false, Action::jump},
        {Qt::Key_K, true, Action::jump},
    };
    QList<Binding> out;
    for (const Row &r : rows) {
        const Qt::KeyboardModifiers shift = r.shift ? Qt::ShiftModifier : Qt::NoModifier;
        for (Qt::KeyboardModifier held : {Qt::ControlModifier, Qt::MetaModifier})
            out.append({QKeySequence(QKeyCombination(held | shift, r.key)), r.action});
    }
    return out;
}

ChatShortcuts::ChatShortcuts(QWidget *host, QHash<Action, std::function<void()>> actions)
    : QObject(host)
{
    for (const Binding &b : bindings()) {
        const std::function<void()> action = actions.value(b.action);
        if (!action)
            continue;
        auto *s = new QShortcut(b.keys, host);
        // Only while the focus is on the screen: a dialog over it keeps its own keys.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        // A held key repeats the action, as the keyboard repeats the key.
        s->setAutoRepeat(true);
        connect(s, &QShortcut::activated, host, action);
        m_shortcuts.append(s);
    }
}
