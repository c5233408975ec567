/*
 * Builds a sheet of things to do with one user and reports the pick by signal, carrying nothing
 * out itself. Rows come from UserOptions::entries(); most close the sheet and emit chosen(key),
 * while the "actions" row unfolds a group whose buttons emit actionChosen or
 * customActionRequested. Buttons are kept in m_entries and m_actions, which the lookup methods
 * search by key, emoji or title. appendSection() relies on the stretch being the last item of the
 * row layout.
 */
#include "user_options_sheet.h"

#include "state/avatars/avatar_tile_values.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A subtitle goes on a second line, indented by eight spaces. The accessible name holds the bare
// title without the icon, and entryTitles() reads it back from there.
QPushButton *entryButton(const QString &icon, const QString &title, const QString &subtitle,
                         QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setText(subtitle.isEmpty() ? icon + QStringLiteral("   ") + title
                                  : icon + QStringLiteral("   ") + title + u'\n' +
                                        QStringLiteral("        ") + subtitle);
    b->setAccessibleName(title);
    if (!subtitle.isEmpty())
        b->setAccessibleDescription(subtitle);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; }"));
    return b;
}

} // namespace

UserOptionsSheet::UserOptionsSheet(const QString &nick, bool inChannel,
                                   const QList<UserOptions::Action> &customActions,
                                   const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
    , m_nick(nick)
{
    // The sheet must be created with new, and pointers to it or its buttons end when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Opciones de usuario"));
    setAccessibleName(QStringLiteral("Opciones de usuario de %1").arg(nick));
    resize(460, 640);
    auto *outer = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *avatar = new QLabel(AvatarTileValues::firstLetter(nick), this);
    // A nick is outside text; with automatic detection, one that looks like markup would be
    // rendered as such.
    avatar->setTextFormat(Qt::PlainText);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(48, 48);
    // A radius of 24 on a 48 x 48 label makes a circle.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 24px;"
                                         " font-weight: bold; font-size: 18px;")
                              .arg(colours.primary.name()));
    header->addWidget(avatar);
    auto *names = new QVBoxLayout;
    auto *title = new QLabel(nick, this);
    title->setTextFormat(Qt::PlainText);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(15);
    title->setFont(tf);
    names->addWidget(title);
    auto *sub = new QLabel(QStringLiteral("Opciones de usuario"), this);
    names->addWidget(sub);
    header->addLayout(names, 1);
    outer->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    for (const UserOptions::Entry &e : UserOptions::entries(inChannel)) {
        // The :: is needed: inside the class, the member entryButton(key) hides the free function.
        QPushButton *b = ::entryButton(e.icon, e.title, e.subtitle, body);
        b->setProperty("key", e.key);
        // A disabled row emits no click but stays in m_entries, with the reason as its tooltip.
        if (!e.unavailable.isEmpty()) {
            b->setEnabled(false);
            b->setToolTip(e.unavailable);
        }
        v->addWidget(b);
        m_entries.append(b);
        if (e.key == QLatin1String("actions")) {
            // A collapsed group: built-ins, a divider, the user's own, then "Personalizada...".
            b->setCheckable(true);
            m_actionGroup = new QWidget(body);
            auto *g = new QVBoxLayout(m_actionGroup);
            g->setContentsMargins(24, 0, 0, 0);
            g->setSpacing(0);
            auto addAction = [this, g](const UserOptions::Action &a) {
                QPushButton *ab = ::entryButton(a.emoji, a.title, QString(), m_actionGroup);
                // The action is captured by value, since the list it came from may be gone by the
                // click. accept() only schedules the deletion, so the signal that follows still
                // has a live sender.
                connect(ab, &QPushButton::clicked, this, [this, a] {
                    accept();
                    Q_EMIT actionChosen(a);
                });
                g->addWidget(ab);
                m_actions.append(ab);
            };
            for (const UserOptions::Action &a : UserOptions::builtInActions())
                addAction(a);
            auto *line = new QFrame(m_actionGroup);
            line->setFrameShape(QFrame::HLine);
            g->addWidget(line);
            for (const UserOptions::Action &a : customActions)
                addAction(a);
            // Not added to m_actions, so actionButton() never returns it.
            QPushButton *own = ::entryButton(
                QStringLiteral("➕"), QStringLiteral("Personalizada..."), QString(), m_actionGroup);
            own->setObjectName(QStringLiteral("customAction"));
            connect(own, &QPushButton::clicked, this, [this] {
                accept();
                Q_EMIT customActionRequested();
            });
            g->addWidget(own);
            // Hidden to match the unchecked row; toggled then keeps the two in step.
            m_actionGroup->setVisible(false);
            connect(b, &QPushButton::toggled, m_actionGroup, &QWidget::setVisible);
            v->addWidget(m_actionGroup);
            // Skips the connection below: this row unfolds its group and must not close the sheet.
            continue;
        }
        connect(b, &QPushButton::clicked, this, [this, key = e.key] {
            accept();
            Q_EMIT chosen(key);
        });
    }
    v->addStretch(1);
    m_body = v;
    scroll->setWidget(body);
    // The rows never scroll sideways: the view is as wide as the widest of them, and a scroll
    // bar beside it takes none of that room.
    scroll->setMinimumWidth(body->sizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    outer->addWidget(scroll, 1);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(close, 0, Qt::AlignRight);
}

// Inserts at the last index, just ahead of the stretch: with nine items the section becomes item
// 8, counted from zero, and the stretch moves to 9. Repeated calls therefore keep their order.
void UserOptionsSheet::appendSection(QWidget *section)
{
    // Before the closing stretch.
    m_body->insertWidget(m_body->count() - 1, section);
}

// Null when no row has the key, as entries() depends on inChannel.
QPushButton *UserOptionsSheet::entryButton(const QString &key) const
{
    for (QPushButton *b : m_entries) {
        if (b->property("key").toString() == key)
            return b;
    }
    return nullptr;
}

// Compares the start of the button text, where the icon stands. The first match wins, so a
// built-in action comes before a custom one with the same emoji.
QPushButton *UserOptionsSheet::actionButton(const QString &emoji) const
{
    for (QPushButton *b : m_actions) {
        if (b->text().startsWith(emoji))
            return b;
    }
    return nullptr;
}

// Titles in display order, disabled rows included.
QStringList UserOptionsSheet::entryTitles() const
{
    QStringList out;
    for (QPushButton *b : m_entries)
        out.append(b->accessibleName());
    return out;
}
