/*
 * Shows the contact book as a searchable, filterable list and turns clicks, menus and small
 * dialogs into changes of the book and the private notes. The flow is one-way: handlers write to
 * m_book or m_notes, their changed signal triggers rebuild(), and rebuild() recreates the group
 * buttons and rows from the current state and the three filters (search text, group, favourites).
 * Since rows and buttons are thrown away on each rebuild, their callbacks capture copies of nicks
 * and groups, and mostly run from a zero-delay timer once the triggering event is over. Dialogs
 * are opened without blocking and delete themselves on closing.
 */
#include "screens/people/contacts_screen.h"

#include "screens/people/contact_dialogs.h"
#include "state/avatars/avatar_tile_values.h"
#include "state/people/contact_book_export.h"
#include "state/people/contact_book_notifier.h"
#include "state/people/contact_list.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kAmber(0xFF, 0xB3, 0x00);

// The label is a square of twice the radius whose corners are rounded by the full radius, which
// makes it a circle: radius 20 gives 40 by 40 pixels. The fill is the parent's highlight colour at
// 20 percent, read once here, so a later palette change does not reach an existing circle.
QLabel *initialCircle(const QString &nick, int radius, int pointSize, QWidget *parent)
{
    auto *l = new QLabel(AvatarTileValues::firstLetter(nick), parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(radius * 2, radius * 2);
    QColor fill = parent->palette().color(QPalette::Highlight);
    fill.setAlphaF(0.2);
    l->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: %5px;")
                         .arg(fill.red())
                         .arg(fill.green())
                         .arg(fill.blue())
                         .arg(fill.alphaF())
                         .arg(radius));
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(pointSize);
    l->setFont(f);
    l->setAccessibleName(QString()); // the row's name says who it is
    return l;
}

QLabel *chip(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 8px; "
                                    "padding: 1px 6px;"));
    QFont f = l->font();
    f.setPointSize(9);
    l->setFont(f);
    return l;
}

QString starText(bool on)
{
    return on ? QStringLiteral("★") : QStringLiteral("☆");
}

// One row of the list: a click or Enter opens the contact's sheet.
class ContactRowWidget : public QFrame
{
public:
    // The callback runs inside the row's own event handlers, and the mouse handler still touches
    // the row afterwards. It must therefore not delete the row directly; makeRow passes one that
    // defers its work to the event loop.
    ContactRowWidget(std::function<void()> open, QWidget *parent)
        : QFrame(parent)
        , m_open(std::move(open))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFrameShape(QFrame::NoFrame);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Releasing outside the row does nothing, so a press can be called off by dragging away.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_open();
        QFrame::mouseReleaseEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
            // Handled keys stop here. Passed on, Enter would reach the dialog, which could press a
            // default button as well; other keys, such as Escape, do go on to it.
            m_open();
            return;
        }
        QFrame::keyPressEvent(e);
    }

private:
    std::function<void()> m_open;
};

// Labels that wrap onto further lines.
class WrapRow : public QWidget
{
public:
    WrapRow(const QStringList &texts, QWidget *parent)
        : QWidget(parent)
    {
        for (const QString &t : texts)
            m_chips.append(chip(t, this));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    // The 200 is only a starting width; the layout asks heightForWidth again for the width it
    // really gives.
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    // One routine both measures and places, so the height reported to the layout matches the final
    // arrangement. With width 200 and chips 90, 80 and 60 wide, all 20 high, the first two end at
    // 176; the third would end at 242, so it starts a new line at y 26 and the total is 46. No
    // chips give 0.
    int place(int width, bool move) const
    {
        int x = 0, y = 0, line = 0;
        for (QLabel *c : m_chips) {
            const QSize s = c->sizeHint();
            // The x > 0 test keeps a chip wider than the whole row on the current line; without it
            // such a first chip would leave an empty line above itself.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + 6;
                line = 0;
            }
            if (move)
                c->setGeometry(x, y, s.width(), s.height());
            x += s.width() + 6;
            line = std::max(line, s.height());
        }
        return y + line;
    }
    QList<QLabel *> m_chips;
};

} // namespace

// Members are initialised in the order the class declares them, so m_list has to be declared
// before m_listLayout, which is built on it. m_groupButtons and m_list start without a parent and
// get their owner from setWidget() below.
ContactsScreen::ContactsScreen(ContactBookNotifier &book, PrivateNotesNotifier &notes,
                               QWidget *parent)
    : QDialog(parent)
    , m_book(book)
    , m_notes(notes)
    , m_exportFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
    , m_onlyFavoritesButton(new QToolButton(this))
    , m_search(new QLineEdit(this))
    , m_groupRow(new QScrollArea(this))
    , m_groupButtons(new QWidget)
    , m_groupGroup(new QButtonGroup(this))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
    , m_empty(new QLabel(this))
    , m_notice(new QLabel(this))
    , m_noticeTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("contactsScreen"));
    setWindowTitle(QStringLiteral("Libreta social"));
    setAccessibleName(QStringLiteral("Libreta social"));
    resize(560, 680);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("contactsBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#contactsBar { background: palette(highlight); } "
                                      "#contactsBar QLabel, #contactsBar QToolButton { color: "
                                      "white; font-size: 16px; border: none; padding: 4px; }") +
                       UiTheme::focusRing(QStringLiteral("#contactsBar QToolButton"), Qt::white));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(16, 8, 8, 8);
    auto *title = new QLabel(QStringLiteral("Libreta social"), bar);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 3);
    title->setFont(tf);
    bl->addWidget(title);
    bl->addStretch(1);
    // Moves a button into the bar and appends it to the right of the stretch. The visible text is
    // a mere symbol, so the tooltip doubles as the accessible name.
    auto tool = [bar, bl](QToolButton *b, const QString &text, const QString &tip) {
        b->setParent(bar);
        b->setText(text);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        bl->addWidget(b);
        return b;
    };
    tool(m_onlyFavoritesButton, starText(false), QStringLiteral("Solo favoritos"));
    m_onlyFavoritesButton->setCheckable(true);
    connect(m_onlyFavoritesButton, &QToolButton::toggled, this, [this](bool on) {
        m_onlyFavorites = on;
        m_onlyFavoritesButton->setText(starText(on));
        // The button's own sheet overrides the white set by the bar; clearing it brings the white
        // back.
        m_onlyFavoritesButton->setStyleSheet(on ? QStringLiteral("color: #FFB300;") : QString());
        rebuild();
    });
    auto *newGroup = tool(new QToolButton, QStringLiteral("👥+"), QStringLiteral("Nuevo grupo"));
    newGroup->setObjectName(QStringLiteral("newGroupButton"));
    connect(newGroup, &QToolButton::clicked, this, &ContactsScreen::openNewGroup);
    auto *add = tool(new QToolButton, QStringLiteral("👤+"), QStringLiteral("Añadir contacto"));
    add->setObjectName(QStringLiteral("addContactButton"));
    connect(add, &QToolButton::clicked, this, &ContactsScreen::openAddContact);
    auto *more = tool(new QToolButton, QStringLiteral("⋮"), QStringLiteral("Más opciones"));
    more->setObjectName(QStringLiteral("moreButton"));
    auto *menu = new QMenu(more);
    menu->addAction(QStringLiteral("Exportar JSON"), this, &ContactsScreen::exportBook)
        ->setData(QStringLiteral("export"));
    menu->addAction(QStringLiteral("Importar JSON"), this, &ContactsScreen::importBook)
        ->setData(QStringLiteral("import"));
    more->setMenu(menu);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    root->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 0);
    body->setSpacing(8);
    m_search->setPlaceholderText(QStringLiteral("Buscar por nick, tag o nota…"));
    m_search->setAccessibleName(QStringLiteral("Buscar contactos"));
    QAction *lens = m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                        QLineEdit::LeadingPosition);
    lens->setText(QStringLiteral("Buscar"));
    connect(lens, &QAction::triggered, m_search, [this] { m_search->setFocus(); });
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 12px; padding: 6px 8px; "
                                           "background: palette(alternate-base); "
                                           "border: 1px solid palette(mid); }"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_searchQuery = t;
        rebuild();
    });
    body->addWidget(m_search);

    // The member's declared type is more general than QScrollArea; the cast holds because the
    // initialiser list creates exactly that, and it must change if that does.
    auto *groupScroll = static_cast<QScrollArea *>(m_groupRow);
    groupScroll->setObjectName(QStringLiteral("groupFilterRow"));
    groupScroll->setFixedHeight(44);
    groupScroll->setFrameShape(QFrame::NoFrame);
    groupScroll->setWidgetResizable(true);
    groupScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    groupScroll->setWidget(m_groupButtons);
    groupScroll->setAccessibleName(QStringLiteral("Filtro por grupo"));
    m_groupGroup->setExclusive(true);
    body->addWidget(m_groupRow);

    auto *listScroll = new QScrollArea(this);
    listScroll->setObjectName(QStringLiteral("contactList"));
    listScroll->setAccessibleName(QStringLiteral("Contactos"));
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setWidget(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 24);
    m_listLayout->setSpacing(2);
    body->addWidget(listScroll, 1);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    // The list and this text have the same stretch and take the same space; rebuild() shows one
    // and hides the other.
    body->addWidget(m_empty, 1);

    m_notice->setObjectName(QStringLiteral("contactsNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("background: palette(tooltip-base); color: "
                                           "palette(tooltip-text); border-radius: 6px; "
                                           "padding: 8px;"));
    m_notice->hide();
    body->addWidget(m_notice);
    body->addSpacing(8);
    root->addLayout(body, 1);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QLabel::hide);

    // Handlers that change the book or the notes do not refresh the list themselves; they rely on
    // these two connections. The direct call after them fills the screen for the first time.
    connect(&m_book, &StateNotifier::changed, this, &ContactsScreen::rebuild);
    connect(&m_notes, &StateNotifier::changed, this, &ContactsScreen::rebuild);
    rebuild();
}

QString ContactsScreen::noticeText() const
{
    // isVisible() is false while the screen itself is not on show, so the running timer is checked
    // too. Once the timeout has hidden the label, both tests fail and the result is empty.
    return m_notice->isVisible() || m_noticeTimer->isActive() ? m_notice->text() : QString();
}

QString ContactsScreen::emptyText() const
{
    // isHidden() reflects the label's own flag, so the answer is right even before the screen is
    // shown, when isVisible() would be false.
    return m_empty->isHidden() ? QString() : m_empty->text();
}

void ContactsScreen::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->show();
    // Starting a running timer restarts it, so a second notice also gets its full four seconds.
    m_noticeTimer->start(4000);
}

void ContactsScreen::selectGroup(const std::optional<QString> &group)
{
    m_selectedGroup = group;
    rebuild();
}

// Recreates the filter buttons from the book's groups and hides the whole row when there are none.
// It can also change m_selectedGroup, so rebuild() calls it before filtering the contacts.
void ContactsScreen::rebuildGroups()
{
    const QStringList &groups = m_book.value().groups;
    m_groupRow->setVisible(!groups.isEmpty());
    // A widget holds one layout at a time, so the old one must go before a new one can be
    // installed. Deleting a layout leaves its buttons alive; the loop below disposes of them.
    delete m_groupButtons->layout();
    for (QAbstractButton *b : m_groupGroup->buttons()) {
        m_groupGroup->removeButton(b);
        b->hide();
        b->deleteLater();
    }
    auto *l = new QHBoxLayout(m_groupButtons);
    l->setContentsMargins(0, 4, 0, 4);
    l->setSpacing(6);
    // If the chosen group has left the book, the filter falls back to all contacts; otherwise the
    // list would stay filtered by a group that has no button.
    if (m_selectedGroup && !groups.contains(*m_selectedGroup))
        m_selectedGroup.reset();
    QList<std::optional<QString>> values{std::nullopt};
    for (const QString &g : groups)
        values.append(g);
    for (const std::optional<QString> &value : values) {
        auto *b = new QPushButton(value.value_or(QStringLiteral("Todos")), m_groupButtons);
        b->setCheckable(true);
        b->setChecked(value == m_selectedGroup);
        b->setAccessibleName(value ? QStringLiteral("Grupo ") + *value
                                   : QStringLiteral("Todos los grupos"));
        b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); "
                                        "border-radius: 14px; padding: 4px 12px; } "
                                        "QPushButton:checked { background: palette(highlight); "
                                        "color: palette(highlighted-text); }"));
        m_groupGroup->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, value] {
            // Later, so the button that was clicked is not deleted under its own signal.
            QTimer::singleShot(0, this, [this, value] { selectGroup(value); });
        });
        l->addWidget(b);
    }
    l->addStretch(1);
}

// Throws away all rows and builds new ones from the current state, so nothing may hold a row
// pointer across a change. The order matters: rebuildGroups() may drop a stale group filter that
// visibleContacts() would otherwise apply.
void ContactsScreen::rebuild()
{
    rebuildGroups();
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        // takeAt() hands over the layout item, but not the widget inside it, so both need
        // disposing of; the closing stretch has no widget. Rows are hidden at once because
        // deleteLater() leaves them alive until control returns to the event loop.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const ContactBookState &state = m_book.value();
    const QList<Contact> shown =
        visibleContacts(state.contacts, m_searchQuery, m_selectedGroup, m_onlyFavorites);
    m_shown.clear();
    for (const Contact &c : shown) {
        // m_shown keeps the nicks in the same order as the rows.
        m_shown.append(c.nick);
        m_listLayout->addWidget(makeRow(c));
    }
    // Takes up the spare height so that a few rows stay at the top. The loop above removes it
    // again on the next rebuild.
    m_listLayout->addStretch(1);
    const bool empty = shown.isEmpty();
    // The flag tells a book without contacts from one whose contacts are all filtered out, so the
    // two cases can be worded differently.
    m_empty->setText(emptyContactsText(state.contacts.isEmpty()));
    m_empty->setVisible(empty);
    // setWidget() put m_list inside the scroll area's viewport, so the grandparent is the scroll
    // area. Hiding that frees the space for the empty text, which hiding m_list alone would not
    // do.
    m_list->parentWidget()->parentWidget()->setVisible(!empty);
}

// Builds one row: initial, name, star, chips, note, message count and action menu, leaving out
// parts that have no content. The contact belongs to a list local to rebuild(), so the callbacks
// must copy the nick and not keep the reference.
QWidget *ContactsScreen::makeRow(const Contact &contact)
{
    const QString nick = contact.nick;
    QPointer<ContactsScreen> self(this);
    auto *row = new ContactRowWidget(
        [self, nick] {
            // The sheet opens after the row has finished its own event. The pointer is tested when
            // the row fires, and the timer, having the screen as its context, is dropped if the
            // screen goes away first.
            if (self)
                QTimer::singleShot(0, self, [self, nick] { self->openContactSheet(nick); });
        },
        m_list);
    row->setObjectName(QStringLiteral("contactRow"));
    row->setAccessibleName(QStringLiteral("Contacto ") + nick);
    row->setAccessibleDescription(QStringLiteral("Pulsa para ver la ficha"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(8, 8, 4, 8);
    h->setSpacing(12);
    h->addWidget(initialCircle(nick, 20, 14, row), 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    auto *name = new QLabel(row);
    // Plain text has to be forced: a label left to detect the format would render a nick or note
    // that looks like markup instead of showing it as typed.
    name->setTextFormat(Qt::PlainText);
    name->setText(nick);
    QFont nf = name->font();
    nf.setWeight(QFont::DemiBold);
    name->setFont(nf);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(name);
    if (contact.isFavorite) {
        auto *star = new QLabel(QStringLiteral("★"), row);
        star->setStyleSheet(QStringLiteral("color: #FFB300;"));
        star->setAccessibleName(QStringLiteral("Favorito"));
        nameRow->addWidget(star);
    }
    nameRow->addStretch(1);
    text->addLayout(nameRow);
    QStringList chips;
    if (contact.group)
        chips.append(*contact.group);
    // The group, if there is one, comes before the tags and looks just like them.
    chips.append(contact.tags);
    if (!chips.isEmpty())
        text->addWidget(new WrapRow(chips, row));
    const QString note = m_notes.note(nick);
    if (!note.trimmed().isEmpty()) {
        auto *n = new QLabel(row);
        n->setTextFormat(Qt::PlainText);
        n->setWordWrap(true);
        // At most two lines.
        const QStringList lines = (QStringLiteral("📝 ") + note).split(u'\n');
        // Counts typed line breaks: a note of "a", "b" and "c" on three lines shows the first two
        // followed by an ellipsis. A single long line that wraps is instead cut off by the maximum
        // height, without an ellipsis.
        n->setText(lines.mid(0, 2).join(u'\n') +
                   (lines.size() > 2 ? QStringLiteral("…") : QString()));
        n->setMaximumHeight(QFontMetrics(n->font()).lineSpacing() * 2 + 4);
        QFont f = n->font();
        f.setItalic(true);
        f.setPointSize(12);
        n->setFont(f);
        n->setObjectName(QStringLiteral("contactNote"));
        text->addWidget(n);
    }
    if (const QString count = contactCountLine(contact); !count.isEmpty()) {
        auto *c = new QLabel(count, row);
        QFont f = c->font();
        f.setPointSize(11);
        c->setFont(f);
        text->addWidget(c);
    }
    h->addLayout(text, 1);

    auto *menuButton = new QToolButton(row);
    menuButton->setText(QStringLiteral("⋮"));
    menuButton->setAutoRaise(true);
    menuButton->setToolTip(QStringLiteral("Acciones"));
    menuButton->setAccessibleName(QStringLiteral("Acciones de ") + nick);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto *menu = new QMenu(menuButton);
    const bool hasNote = !note.trimmed().isEmpty();
    // The first string of each pair is the key that runContactAction compares, so the two places
    // must agree. The second is only the label and can vary with the contact's state while the key
    // stays the same.
    const QList<std::pair<QString, QString>> actions{
        {QStringLiteral("note"),
         hasNote ? QStringLiteral("Editar nota") : QStringLiteral("Añadir nota")},
        {QStringLiteral("favorite"), contact.isFavorite ? QStringLiteral("Quitar favorito")
                                                        : QStringLiteral("Marcar favorito")},
        {QStringLiteral("group"), QStringLiteral("Asignar grupo")},
        {QStringLiteral("tag"), QStringLiteral("Añadir tag")},
        {QStringLiteral("query"), QStringLiteral("Abrir privado")},
        {QStringLiteral("delete"), QStringLiteral("Eliminar")},
    };
    for (const auto &[value, label] : actions) {
        QAction *a = menu->addAction(label);
        a->setData(value);
        // A plain copy, since lambdas cannot capture a structured binding before C++20.
        const QString v = value;
        connect(a, &QAction::triggered, this, [self, nick, v] {
            // Deferred because the action can change the book, and the rebuild that follows
            // discards the row owning this menu.
            if (self)
                QTimer::singleShot(0, self, [self, nick, v] { self->runContactAction(nick, v); });
        });
    }
    menuButton->setMenu(menu);
    h->addWidget(menuButton, 0, Qt::AlignTop);
    return row;
}

// Carries out one menu key for a contact; the sheet's private chat button comes through here as
// well. The contact is looked up afresh because it may have gone since the row was built, in which
// case nothing happens. An unknown key is ignored too.
void ContactsScreen::runContactAction(const QString &nick, const QString &action)
{
    const Contact *c = m_book.find(nick);
    if (!c)
        return;
    // From here on the nick is spelled as the book has it. It is copied because the calls below
    // may change the book that the pointer leads into.
    const QString name = c->nick;
    if (action == QLatin1String("note")) {
        openNote(name);
    } else if (action == QLatin1String("favorite")) {
        m_book.toggleFavorite(name);
    } else if (action == QLatin1String("group")) {
        openGroupChoice(name);
    } else if (action == QLatin1String("tag")) {
        openTag(name);
    } else if (action == QLatin1String("query")) {
        // The nick is sent in lower case, and the screen closes as it hands over to the chat.
        Q_EMIT privateChatRequested(name.toLower());
        close();
    } else if (action == QLatin1String("delete")) {
        // Takes effect at once, with no question asked.
        m_book.removeContact(name);
    }
}

// The prompt stays open on blank input, so the nick added is never blank. The first meeting is
// stamped when the prompt is confirmed, not when it opens.
void ContactsScreen::openAddContact()
{
    auto *d = new ContactPromptDialog(QStringLiteral("Añadir contacto"), QStringLiteral("Nick"),
                                      QStringLiteral("Añadir"), true, this);
    d->setObjectName(QStringLiteral("addContactDialog"));
    connect(d, &ContactPromptDialog::confirmed, this, [this](const QString &nick) {
        Contact c;
        c.nick = nick;
        c.firstMet = QDateTime::currentDateTime();
        m_book.addContact(c);
    });
    d->open();
}

void ContactsScreen::openNewGroup()
{
    auto *d =
        new ContactPromptDialog(QStringLiteral("Nuevo grupo"), QStringLiteral("Nombre del grupo"),
                                QStringLiteral("Crear"), true, this);
    d->setObjectName(QStringLiteral("newGroupDialog"));
    connect(d, &ContactPromptDialog::confirmed, this,
            [this](const QString &name) { m_book.addGroup(name); });
    d->open();
}

// Unlike the prompts for a contact or a group, this one closes on a blank text, and then no tag is
// added.
void ContactsScreen::openTag(const QString &nick)
{
    auto *d = new ContactPromptDialog(QStringLiteral("Tag para ") + nick,
                                      QStringLiteral("Tag (p.ej. \"vet\")"),
                                      QStringLiteral("Añadir"), false, this);
    d->setObjectName(QStringLiteral("tagDialog"));
    connect(d, &ContactPromptDialog::confirmed, this,
            [this, nick](const QString &tag) { m_book.addTag(nick, tag); });
    d->open();
}

// A note is kept in two places, m_notes and the contact itself, and saving must update both or
// they drift apart. The dialog is prefilled from m_notes, the same source the row and the sheet
// read.
void ContactsScreen::openNote(const QString &nick)
{
    auto *d = new ContactNoteDialog(nick, m_notes.note(nick), this);
    d->setObjectName(QStringLiteral("noteDialog"));
    connect(d, &ContactNoteDialog::saved, this, [this, nick](const QString &text) {
        m_notes.setNote(nick, text);
        // Looked up on saving, after setNote() has run, so a contact removed in the meantime is
        // skipped. Blank text becomes an unset note in the contact, while m_notes receives the
        // text as typed.
        if (const Contact *c = m_book.find(nick))
            m_book.updateContact(c->withNotes(
                text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text)));
    });
    d->open();
}

// If the contact is not found, the dialog still opens, with no group marked. An unset answer
// travels on to setGroup() as "no group".
void ContactsScreen::openGroupChoice(const QString &nick)
{
    const Contact *c = m_book.find(nick);
    auto *d =
        new ContactGroupDialog(nick, m_book.value().groups, c ? c->group : std::nullopt, this);
    d->setObjectName(QStringLiteral("groupDialog"));
    connect(d, &ContactGroupDialog::chosen, this,
            [this, nick](const std::optional<QString> &g) { m_book.setGroup(nick, g); });
    d->open();
}

// Shows the contact's details in a modal sheet that works from a copy, because the pointer from
// find() may not outlive a change of the book. Apart from the star, the sheet does not follow
// later changes.
void ContactsScreen::openContactSheet(const QString &nick)
{
    const Contact *found = m_book.find(nick);
    if (!found)
        return;
    const Contact c = *found; // as it was when the sheet opened
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("contactSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(c.nick);
    sheet->setAccessibleName(QStringLiteral("Ficha de ") + c.nick);
    sheet->setModal(true);
    sheet->setStyleSheet(QStringLiteral("#contactSheet { border-top-left-radius: 16px; "
                                        "border-top-right-radius: 16px; }"));
    auto *v = new QVBoxLayout(sheet);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(initialCircle(c.nick, 24, 18, sheet));
    auto *name = new QLabel(sheet);
    name->setTextFormat(Qt::PlainText);
    name->setText(c.nick);
    QFont nf = name->font();
    nf.setBold(true);
    nf.setPointSize(18);
    name->setFont(nf);
    head->addWidget(name, 1);
    auto *star = new QToolButton(sheet);
    star->setObjectName(QStringLiteral("sheetFavorite"));
    star->setText(starText(c.isFavorite));
    star->setToolTip(QStringLiteral("Favorito"));
    star->setAccessibleName(QStringLiteral("Favorito"));
    star->setAutoRaise(true);
    if (c.isFavorite)
        star->setStyleSheet(QStringLiteral("color: #FFB300; font-size: 20px;"));
    else
        star->setStyleSheet(QStringLiteral("font-size: 20px;"));
    // rebuild() refreshes the list but not this sheet, so the star restyles itself. It reads the
    // state back from the book instead of flipping the copy; if the contact has gone, the star
    // shows as off.
    connect(star, &QToolButton::clicked, this, [this, star, nick = c.nick] {
        m_book.toggleFavorite(nick);
        const Contact *now = m_book.find(nick);
        const bool on = now && now->isFavorite;
        star->setText(starText(on));
        star->setStyleSheet(on ? QStringLiteral("color: #FFB300; font-size: 20px;")
                               : QStringLiteral("font-size: 20px;"));
    });
    head->addWidget(star);
    v->addLayout(head);

    auto line = [sheet, v](const QString &text) {
        auto *l = new QLabel(sheet);
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
        QFont f = l->font();
        f.setPointSize(13);
        l->setFont(f);
        v->addWidget(l);
    };
    // These lines appear only when there is something to say: a contact with no messages gets no
    // count instead of a zero.
    if (c.firstMet)
        line(QStringLiteral("Conocido desde ") + contactDayText(c.firstMet));
    if (c.messageCount > 0)
        line(QString::number(c.messageCount) + QStringLiteral(" mensajes intercambiados"));
    if (c.group)
        line(QStringLiteral("Grupo: ") + *c.group);
    if (!c.tags.isEmpty())
        v->addWidget(new WrapRow(c.tags, sheet));
    const QString note = m_notes.note(c.nick);
    // A note made only of spaces or line breaks counts as no note, as in the list.
    if (!note.trimmed().isEmpty()) {
        auto *heading = new QLabel(QStringLiteral("Nota privada"), sheet);
        QFont hf = heading->font();
        hf.setPointSize(12);
        hf.setWeight(QFont::DemiBold);
        heading->setFont(hf);
        heading->setStyleSheet(QStringLiteral("color: palette(highlight);"));
        v->addWidget(heading);
        auto *body = new QLabel(sheet);
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        body->setText(note);
        v->addWidget(body);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *edit = new QPushButton(QStringLiteral("Editar nota"), sheet);
    edit->setFlat(true);
    edit->setAccessibleName(QStringLiteral("Editar nota"));
    auto *query = new QPushButton(QStringLiteral("Abrir privado"), sheet);
    query->setAccessibleName(QStringLiteral("Abrir privado"));
    query->setDefault(true);
    buttons->addWidget(edit);
    buttons->addWidget(query);
    v->addLayout(buttons);
    QPointer<ContactsScreen> self(this);
    connect(edit, &QPushButton::clicked, sheet, [self, sheet, nick = c.nick] {
        // The sheet closes first so that the note dialog does not open on top of another modal
        // one. Delete-on-close defers the deletion, so the captured values stay usable for the
        // rest of this handler.
        sheet->close();
        if (self)
            self->openNote(nick);
    });
    connect(query, &QPushButton::clicked, sheet, [self, sheet, nick = c.nick] {
        sheet->close();
        // Goes through the menu's own action, so the chat request and the closing of the screen
        // happen in one place.
        if (self)
            self->runContactAction(nick, QStringLiteral("query"));
    });
    // Twenty pixels narrower than the screen on each side, but at least 360: a screen 560 wide
    // gives 520, one 380 wide gives 360.
    sheet->resize(std::max(360, width() - 40), sheet->sizeHint().height());
    sheet->open();
}

// Writes the book as it is now into m_exportFolder without asking for a place. On failure the
// notice is general; the text in r.error serves only as the test.
void ContactsScreen::exportBook()
{
    const auto r = ContactBookExport::exportBook(m_book.value(), m_exportFolder);
    if (r.error.isEmpty())
        showNotice(QStringLiteral("Libreta exportada (JSON)"));
    else
        showNotice(QStringLiteral("No se pudo exportar la libreta"));
}

void ContactsScreen::importBook()
{
    QString path;
    // When m_pickImport is set it supplies the path in place of the file dialog. Either way an
    // empty path means nothing was chosen, and the import ends silently.
    if (m_pickImport)
        path = m_pickImport();
    else
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Importar libreta"),
                                            m_exportFolder, QStringLiteral("JSON (*.json)"));
    if (path.isEmpty())
        return;
    // The import is given the notifier itself, not a copy of its value as the export is, so it can
    // change the book; the list then follows through the changed signal.
    const auto r = ContactBookExport::importBook(m_book, path);
    if (!r.message.isEmpty())
        showNotice(r.message);
}
