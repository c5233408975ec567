#pragma once

#include "state/messages/message_actions.h"

#include <QFrame>
#include <QList>

class QMenu;
class QToolButton;

// The small row of icon buttons over the hovered or selected message row: one button per
// entry, each with its tooltip and accessible name.
class MessageActionBar : public QFrame
{
    Q_OBJECT
public:
    explicit MessageActionBar(QWidget *parent = nullptr);

    void setEntries(const QList<MessageActions::Entry> &entries);
    const QList<MessageActions::Entry> &entries() const { return m_entries; }
    QToolButton *button(const QString &value) const;
    // A short status before the buttons ("Enviando en 7s..."); empty hides it.
    void setStatus(const QString &text);
    QString status() const;

Q_SIGNALS:
    void triggered(const QString &value);

private:
    QList<MessageActions::Entry> m_entries;
    QList<QToolButton *> m_buttons;
    class QLabel *m_status;
};

namespace MessageMenus {
// A menu of the entries; each action's data is its value. Entries named in `disabled` are
// shown greyed with that tooltip.
QMenu *build(const QList<MessageActions::Entry> &entries, QWidget *parent,
             const QHash<QString, QString> &disabled = {});
// The quick reactions as a menu; each action's data is the emoji.
QMenu *reactions(QWidget *parent);
} // namespace MessageMenus
