/*
 * Puts the moderator's tools for one member of a channel on screen: a section of action rows, a
 * ban list button and a pop-up menu. ChannelModeration decides what is listed and who may see it;
 * the widgets only draw its answers and carry out nothing themselves. A click becomes a signal
 * carrying the row's key or the entry's value, and the section passes the menu's choice on as its
 * own. Rows are built once in the constructor, menu entries anew for each menu. Visibility is
 * worked out at construction and then only when refresh() is called.
 */
#include "screens/moderation/moderation_section.h"

#include "services/irc/irc_service.h"
#include "state/moderation/channel_moderation.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

ModeratorMenuButton::ModeratorMenuButton(IRCService &service, const QString &channel,
                                         const QString &nick, QWidget *parent)
    : QToolButton(parent)
    , m_service(service)
    , m_channel(channel)
    , m_nick(nick)
{
    setObjectName(QStringLiteral("moderatorMenu"));
    setText(QStringLiteral("🛠"));
    setToolTip(QStringLiteral("Menú de Moderador"));
    setAccessibleName(QStringLiteral("Menú de Moderador"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: "
                                 "8px; padding: 2px 6px; }") +
                  UiTheme::focusRing(QStringLiteral("QToolButton"),
                                     palette().color(QPalette::Highlight)));
    connect(this, &QToolButton::clicked, this, [this] {
        // A new menu for each click keeps the entries in step with the present rights. As a child
        // of the button it would otherwise live as long as the button, so it is deleted on
        // closing. popup() returns at once, with the menu placed at the button's lower left
        // corner.
        QMenu *menu = buildMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(QPoint(0, height())));
    });
    refresh();
}

// Nothing here listens to the service, so the owner must call this when the rights in the channel
// may have changed.
void ModeratorMenuButton::refresh()
{
    setVisible(ChannelModeration::menuRights(m_service, m_channel).moderator);
}

// The menu belongs to the button. A caller other than the click handler has to delete it or leave
// it to the button's destruction.
QMenu *ModeratorMenuButton::buildMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("moderatorMenuList"));
    menu->setAccessibleName(QStringLiteral("Menú de Moderador"));
    for (const ChannelModeration::MenuEntry &e :
         ChannelModeration::menuEntries(m_service, m_channel, m_nick)) {
        // An entry with an empty value stands for a separator; its label is ignored.
        if (e.value.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(e.label);
        a->setData(e.value);
        a->setEnabled(e.enabled);
        if (!e.enabled)
            a->setToolTip(QStringLiteral("Solo el dueño del canal puede quitar OP a un operador"));
        // The value is copied into the lambda because "e" refers to a list that is gone when the
        // loop ends.
        connect(a, &QAction::triggered, this, [this, value = e.value] { Q_EMIT chosen(value); });
    }
    // QMenu does not show its actions' tooltips by default, so without this the reason on a
    // disabled entry would stay unseen.
    menu->setToolTipsVisible(true);
    return menu;
}

ModerationSection::ModerationSection(IRCService &service, const QString &channel,
                                     const QString &nick, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_channel(channel)
    , m_banList(new QToolButton(this))
    , m_menu(new ModeratorMenuButton(service, channel, nick, this))
{
    setObjectName(QStringLiteral("moderationSection"));
    setAccessibleName(QStringLiteral("Acciones de moderación"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(2);
    auto *header = new QHBoxLayout;
    auto *shield = new QLabel(QStringLiteral("🛡"), this);
    header->addWidget(shield);
    auto *title = new QLabel(QStringLiteral("ACCIONES DE MODERACIÓN"), this);
    QFont f = title->font();
    f.setBold(true);
    // Scales the inherited size, so a 10 pt font gives an 8.5 pt heading.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title->setFont(f);
    header->addWidget(title, 1);
    m_banList->setText(QStringLiteral("🔨"));
    m_banList->setToolTip(QStringLiteral("Lista de baneados del canal"));
    m_banList->setAccessibleName(QStringLiteral("Lista de baneados del canal"));
    m_banList->setCursor(Qt::PointingHandCursor);
    connect(m_banList, &QToolButton::clicked, this, &ModerationSection::banListRequested);
    header->addWidget(m_banList);
    header->addWidget(m_menu);
    connect(m_menu, &ModeratorMenuButton::chosen, this, &ModerationSection::menuChosen);
    v->addLayout(header);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    v->addWidget(line);
    for (const ChannelModeration::SectionRow &r : ChannelModeration::sectionRows()) {
        auto *b = new QPushButton(this);
        b->setText(r.icon + QStringLiteral("   ") + r.title + u'\n' + QStringLiteral("        ") +
                   r.subtitle);
        b->setAccessibleName(r.title);
        b->setAccessibleDescription(r.subtitle);
        // rowButton() finds the row by this property, so the name must match there.
        b->setProperty("key", r.key);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px;"
                                        " border-left: 4px solid %1; }")
                             .arg(r.colour));
        connect(b, &QPushButton::clicked, this, [this, key = r.key] { Q_EMIT rowChosen(key); });
        v->addWidget(b);
        m_rows.append(b);
    }
    refresh();
}

// The two checks are separate: the section follows showsSection(), the menu button its own
// moderator right, so the section can show without the menu.
void ModerationSection::refresh()
{
    setVisible(ChannelModeration::showsSection(m_service, m_channel));
    m_menu->refresh();
}

// Returns the first row with that key, or null when there is none.
QPushButton *ModerationSection::rowButton(const QString &key) const
{
    for (QPushButton *b : m_rows) {
        if (b->property("key").toString() == key)
            return b;
    }
    return nullptr;
}

QStringList ModerationSection::rowTitles() const
{
    QStringList out;
    // The accessible name holds the bare title, whereas the button's text also has the icon and
    // subtitle.
    for (QPushButton *b : m_rows)
        out.append(b->accessibleName());
    return out;
}
