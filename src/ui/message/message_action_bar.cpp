/*
 * Offers message actions in two forms, a bar of icon buttons and pop-up menus, both built from
 * entries that are told apart by their value. The bar rebuilds its buttons when the entries change
 * and reports a click as triggered with that value; the status label stays first in the row
 * because buttons are added after it. The menus carry the value or emoji as action data and delete
 * themselves on closing, so a caller must not keep the pointer past that.
 */
#include "ui/message/message_action_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

MessageActionBar::MessageActionBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("messageActionBar"));
    setAccessibleName(QStringLiteral("Acciones del mensaje"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    m_status = new QLabel(this);
    m_status->setAccessibleName(QStringLiteral("Estado del envío"));
    m_status->hide();
    row->addWidget(m_status);
}

void MessageActionBar::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    adjustSize();
}

QString MessageActionBar::status() const
{
    // isVisible is false while the bar itself is hidden; isHidden tells of the label's own state,
    // so the text can still be read then.
    return m_status->isVisible() || !m_status->isHidden() ? m_status->text() : QString();
}

void MessageActionBar::setEntries(const QList<MessageActions::Entry> &entries)
{
    // Equal entries keep the present buttons, and with them their focus and hover.
    if (entries == m_entries)
        return;
    m_entries = entries;
    // A button may be the one whose click led here: it goes once its signal is over.
    for (QToolButton *old : std::as_const(m_buttons)) {
        // Deletion comes later, so the old button leaves the view and the layout now, before
        // adjustSize measures the bar.
        old->hide();
        layout()->removeWidget(old);
        old->deleteLater();
    }
    m_buttons.clear();
    for (const MessageActions::Entry &e : entries) {
        auto *b = new QToolButton(this);
        b->setText(e.icon);
        b->setToolTip(e.label);
        b->setAccessibleName(e.label);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
        b->setProperty("actionValue", e.value);
        const QString value = e.value;
        connect(b, &QToolButton::clicked, this, [this, value] { Q_EMIT triggered(value); });
        layout()->addWidget(b);
        // A child made after its parent was shown stays hidden until it is shown itself.
        b->show();
        m_buttons.append(b);
    }
    adjustSize();
}

// The first match wins if two entries share a value; null when none has it.
QToolButton *MessageActionBar::button(const QString &value) const
{
    for (QToolButton *b : m_buttons) {
        if (b->property("actionValue").toString() == value)
            return b;
    }
    return nullptr;
}

namespace MessageMenus {

QMenu *build(const QList<MessageActions::Entry> &entries, QWidget *parent,
             const QHash<QString, QString> &disabled)
{
    auto *menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A QMenu shows no action tooltips by default, and the reason for a disabled entry would go
    // unseen.
    menu->setToolTipsVisible(true);
    for (const MessageActions::Entry &e : entries) {
        QAction *a = menu->addAction(e.icon + QStringLiteral("  ") + e.label);
        a->setData(e.value);
        a->setObjectName(e.value);
        const auto why = disabled.constFind(e.value);
        if (why != disabled.constEnd()) {
            a->setEnabled(false);
            a->setToolTip(*why);
        }
    }
    return menu;
}

QMenu *reactions(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(QStringLiteral("Reaccionar"));
    for (const QString &emoji : MessageActions::quickReactions()) {
        QAction *a = menu->addAction(emoji);
        a->setData(emoji);
        a->setToolTip(QStringLiteral("Reaccionar con %1").arg(emoji));
    }
    return menu;
}

} // namespace MessageMenus
