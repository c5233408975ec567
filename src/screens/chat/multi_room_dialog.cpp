/*
 * Builds the dialog for a new multi-user room and keeps the guest list that several widgets edit
 * at once: channel checkboxes, a typed nick, network search results and removable chips. These
 * inputs change the shared state m_selected, m_fromNetwork and m_results, then call rebuild(),
 * which redraws the widgets from that state, so no widget holds the selection itself. Searches run
 * through m_search, whose signals come back into the same redraw. create() packs the fields into a
 * request for MultiRoom::create and closes the dialog when a room was made.
 */
#include "multi_room_dialog.h"

#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/composer/composer_actions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Item data role holding the bare nick. Row texts carry icons, real names and marks, so click
// handlers read the nick from this role and never parse the text.
constexpr int kNickRole = Qt::UserRole + 1;

// The parent owns the returned label. Labels whose text depends on state are created empty and
// filled by rebuild().
QLabel *smallLabel(const QString &text, QWidget *parent, int pt = 12, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(pt);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here:
// m_ownNick must be declared before m_name, which derives the default room name from it, and
// m_keyRow before m_key and m_eye, which take it as parent. The app and screen references are kept
// for create(), so both must outlive the dialog. The channel's members are read once here; people
// who join or leave afterwards don't change the list.
MultiRoomDialog::MultiRoomDialog(AppState &app, ChatScreenState &screen, const QString &channel,
                                 MultiRoomSearchTimings timings, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_screen(screen)
    , m_channel(channel)
    , m_ownNick(app.irc().nick().trimmed())
    , m_members(MultiRoom::channelMembers(app.irc(), channel))
    , m_search(app.irc(), timings)
    , m_count(smallLabel(QString(), this))
    , m_name(new QLineEdit(MultiRoom::defaultRoomName(m_ownNick), this))
    , m_private(new QCheckBox(QStringLiteral("Multisala privada"), this))
    , m_privateHint(smallLabel(QString(), this))
    , m_keyRow(new QWidget(this))
    , m_key(new QLineEdit(m_keyRow))
    , m_eye(new QToolButton(m_keyRow))
    , m_invite(new QLineEdit(this))
    , m_progress(new QProgressBar(this))
    , m_resultList(new QListWidget(this))
    , m_chips(new QListWidget(this))
    , m_allToggle(new QPushButton(this))
    , m_inChannel(smallLabel(QString(), this))
    , m_memberList(new QListWidget(this))
    , m_create(new QPushButton(QStringLiteral("📁  Crear sala"), this))
{
    setObjectName(QStringLiteral("multiRoomDialog"));
    setWindowTitle(QStringLiteral("Nueva multisala"));
    // Closing deletes the dialog, so it has to be allocated with new, and a caller must not use
    // its pointer after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(480, 640);
    auto *v = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    auto *icon = smallLabel(QStringLiteral("👥"), this, 18);
    icon->setAccessibleName(QStringLiteral("Multisala"));
    head->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(smallLabel(QStringLiteral("Nueva multisala"), this, 16, true));
    titles->addWidget(m_count);
    head->addLayout(titles, 1);
    v->addLayout(head);

    auto *form = new QFormLayout;
    m_name->setObjectName(QStringLiteral("multiRoomName"));
    m_name->setAccessibleName(QStringLiteral("Nombre de la sala"));
    form->addRow(QStringLiteral("# Nombre de la sala"), m_name);
    v->addLayout(form);

    // Checked before toggled is connected further down, so this doesn't run rebuild() while the
    // remaining widgets are still being set up.
    m_private->setChecked(true);
    QFont bold = m_private->font();
    bold.setBold(true);
    m_private->setFont(bold);
    m_private->setAccessibleName(QStringLiteral("Multisala privada"));
    v->addWidget(m_private);
    v->addWidget(m_privateHint);

    auto *keyLayout = new QHBoxLayout(m_keyRow);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    keyLayout->addWidget(new QLabel(QStringLiteral("🔒"), m_keyRow));
    m_key->setObjectName(QStringLiteral("multiRoomKey"));
    m_key->setPlaceholderText(QStringLiteral("Contraseña (vacío = aleatoria)"));
    m_key->setAccessibleName(QStringLiteral("Contraseña (vacío = aleatoria)"));
    m_key->setEchoMode(QLineEdit::Password);
    keyLayout->addWidget(m_key, 1);
    m_eye->setText(QStringLiteral("👁"));
    m_eye->setToolTip(QStringLiteral("Mostrar u ocultar"));
    m_eye->setAccessibleName(QStringLiteral("Mostrar u ocultar"));
    keyLayout->addWidget(m_eye);
    v->addWidget(m_keyRow);

    auto *inviteRow = new QHBoxLayout;
    m_invite->setObjectName(QStringLiteral("multiRoomInvite"));
    m_invite->setPlaceholderText(QStringLiteral("Invitar nick de toda la red"));
    m_invite->setAccessibleName(QStringLiteral("Invitar nick de toda la red"));
    inviteRow->addWidget(m_invite, 1);
    auto *add = new QToolButton(this);
    add->setText(QStringLiteral("➕"));
    add->setToolTip(QStringLiteral("Añadir nick"));
    add->setAccessibleName(QStringLiteral("Añadir nick"));
    inviteRow->addWidget(add);
    auto *search = new QToolButton(this);
    search->setText(QStringLiteral("🔍"));
    search->setToolTip(QStringLiteral("Buscar en la red"));
    search->setAccessibleName(QStringLiteral("Buscar en la red"));
    inviteRow->addWidget(search);
    v->addLayout(inviteRow);

    // An equal minimum and maximum turns the bar into a busy indicator with no percentage, as a
    // search has no known length. rebuild() shows it just while a search runs.
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(2);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Buscando en la red"));
    v->addWidget(m_progress);
    m_resultList->setObjectName(QStringLiteral("multiRoomResults"));
    m_resultList->setAccessibleName(QStringLiteral("Resultados de la búsqueda"));
    m_resultList->setFixedHeight(110);
    v->addWidget(m_resultList);

    m_chips->setObjectName(QStringLiteral("multiRoomSelected"));
    m_chips->setAccessibleName(QStringLiteral("Invitados seleccionados"));
    m_chips->setToolTip(QStringLiteral("Pulsa un invitado para quitarlo"));
    // Chips run left to right and wrap like words; Adjust lays them out again when the dialog is
    // resized. Beyond the height limit below, the list scrolls instead of squeezing the member
    // list.
    m_chips->setFlow(QListView::LeftToRight);
    m_chips->setWrapping(true);
    m_chips->setResizeMode(QListView::Adjust);
    m_chips->setSpacing(4);
    m_chips->setMaximumHeight(72);
    v->addWidget(m_chips);

    auto *channelRow = new QHBoxLayout;
    m_allToggle->setObjectName(QStringLiteral("multiRoomAllToggle"));
    m_allToggle->setFlat(true);
    channelRow->addWidget(m_allToggle);
    channelRow->addStretch(1);
    channelRow->addWidget(m_inChannel);
    v->addLayout(channelRow);
    m_memberList->setObjectName(QStringLiteral("multiRoomMembers"));
    m_memberList->setAccessibleName(QStringLiteral("Usuarios del canal"));
    v->addWidget(m_memberList, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancelButton = buttons->addButton(QStringLiteral("Cancelar"),
                                                   QDialogButtonBox::RejectRole);
    cancelButton->setAccessibleName(QStringLiteral("Cancelar"));
    m_create->setObjectName(QStringLiteral("multiRoomCreate"));
    m_create->setAccessibleName(QStringLiteral("Crear sala"));
    buttons->addButton(m_create, QDialogButtonBox::AcceptRole);
    v->addWidget(buttons);

    connect(m_private, &QCheckBox::toggled, this, [this] { rebuild(); });
    connect(m_eye, &QToolButton::clicked, this, [this] {
        m_key->setEchoMode(m_key->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                     : QLineEdit::Password);
    });
    // Routes the field's key presses through eventFilter(), which turns Enter into addNick().
    m_invite->installEventFilter(this);
    connect(add, &QToolButton::clicked, this, &MultiRoomDialog::addNick);
    connect(search, &QToolButton::clicked, this, &MultiRoomDialog::searchNetwork);
    connect(cancelButton, &QPushButton::clicked, this, &MultiRoomDialog::cancel);
    connect(m_create, &QPushButton::clicked, this, &MultiRoomDialog::create);
    // A result click toggles: the first adds the nick marked as coming from the network, a second
    // on the same row takes it out again. The results stay listed, so several can be picked from
    // one search.
    connect(m_resultList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        toggleSelected(item->data(kNickRole).toString(), true);
    });
    connect(m_chips, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The nick is copied out first because rebuild() clears this list and destroys the clicked
        // item.
        const QString nick = item->data(kNickRole).toString();
        m_selected.removeAll(nick);
        m_fromNetwork.removeAll(nick);
        rebuild();
    });
    connect(m_memberList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // rebuild() fills this list itself, and each change it makes to an item already in the
        // list fires itemChanged. Without this return the handler would treat those as user
        // clicks: a new item has no check state yet and reads as unchecked, so its nick would be
        // dropped from the selection, and the nested rebuild() would clear the list being filled.
        if (m_rebuilding)
            return;
        const QString nick = item->data(kNickRole).toString();
        if (item->checkState() == Qt::Checked) {
            if (!m_selected.contains(nick))
                m_selected.append(nick);
        } else {
            m_selected.removeAll(nick);
            m_fromNetwork.removeAll(nick);
        }
        rebuild();
    });
    connect(m_allToggle, &QPushButton::clicked, this, [this] {
        // Decided once before the loop, since the loop changes m_selected. With members ana and
        // luis and just ana selected, all is false and the click adds luis; the next click finds
        // both selected and removes both. Guests from outside the channel are left alone.
        const bool all = std::all_of(m_members.cbegin(), m_members.cend(),
                                     [this](const QString &n) { return m_selected.contains(n); });
        for (const QString &n : m_members) {
            if (all)
                m_selected.removeAll(n);
            else if (!m_selected.contains(n))
                m_selected.append(n);
        }
        rebuild();
    });
    connect(&m_search, &MultiRoomSearch::finished, this, [this](const QList<WhoEntry> &results) {
        m_results = results;
        rebuild();
    });
    // A timeout empties the results and redraws before the notice goes out, so no rows from an
    // earlier search remain beside the message.
    connect(&m_search, &MultiRoomSearch::timedOut, this, [this] {
        m_results.clear();
        rebuild();
        Q_EMIT notice(QStringLiteral("Sin respuesta de la red al buscar usuarios"), 4000);
    });
    // First fill: sets the texts that depend on state, hides the empty result and chip lists and
    // disables the create button until somebody is selected.
    rebuild();
}

// Redraws the dialog from the current state and is to be called after any change to it. Lists are
// cleared and refilled rather than patched, so item pointers from before the call are no longer
// valid.
void MultiRoomDialog::rebuild()
{
    m_rebuilding = true;
    m_count->setText(QStringLiteral("%1 invitados seleccionados").arg(m_selected.size()));
    const bool priv = m_private->isChecked();
    m_privateHint->setText(priv ? QStringLiteral("Solo entran los invitados con la clave")
                                : QStringLiteral("Pública: cualquiera puede entrar"));
    // Hides the row without clearing it, so a typed key is still there when the private box is
    // ticked again.
    m_keyRow->setVisible(priv);

    const bool searching = m_search.isSearching();
    m_progress->setVisible(searching);
    // Results are hidden during a search and when there are none, so the progress bar and the
    // result list don't show together.
    m_resultList->setVisible(!searching && !m_results.isEmpty());
    m_resultList->clear();
    for (const WhoEntry &e : m_results) {
        const bool chosen = m_selected.contains(e.nick);
        QString text = QStringLiteral("👤 ") + e.nick;
        // A real name made of blanks adds nothing; otherwise simplified() collapses its inner
        // whitespace to keep the row tidy. Nick ana with real name "Ana   B" reads "👤 ana — Ana
        // B", followed by the add or chosen mark.
        if (!e.realname.trimmed().isEmpty())
            text += QStringLiteral(" — ") + e.realname.simplified();
        text += chosen ? QStringLiteral("   ✅") : QStringLiteral("   ➕");
        auto *item = new QListWidgetItem(text, m_resultList);
        item->setData(kNickRole, e.nick);
        item->setToolTip(chosen ? QStringLiteral("Quitar de la multisala")
                                : QStringLiteral("Añadir a la multisala"));
    }

    m_chips->clear();
    m_chips->setVisible(!m_selected.isEmpty());
    for (const QString &nick : m_selected) {
        // "@" marks a guest typed in or picked from the search; the person icon marks one ticked
        // in the channel list.
        const QString mark = m_fromNetwork.contains(nick) ? QStringLiteral("@") : QStringLiteral("👤");
        auto *item = new QListWidgetItem(mark + u' ' + nick + QStringLiteral("  ✕"), m_chips);
        item->setData(kNickRole, nick);
        item->setToolTip(QStringLiteral("Quitar a %1").arg(nick));
    }

    const bool all = std::all_of(m_members.cbegin(), m_members.cend(),
                                 [this](const QString &n) { return m_selected.contains(n); });
    // The label names what the next click will do, using the same test as the click handler;
    // change both together.
    m_allToggle->setText(all ? QStringLiteral("Ninguno del canal")
                             : QStringLiteral("Todos del canal"));
    m_allToggle->setAccessibleName(m_allToggle->text());
    m_inChannel->setText(QStringLiteral("En este canal: %1").arg(m_members.size()));
    m_memberList->clear();
    for (const QString &nick : m_members) {
        auto *item = new QListWidgetItem(nick, m_memberList);
        item->setData(kNickRole, nick);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_selected.contains(nick) ? Qt::Checked : Qt::Unchecked);
    }
    m_create->setEnabled(!m_selected.isEmpty());
    m_create->setToolTip(m_selected.isEmpty() ? QStringLiteral("Elige al menos un invitado")
                                              : QString());
    m_rebuilding = false;
}

// Adds the nick if absent and removes it if present. fromNetwork matters just when adding; removal
// clears the network mark either way.
void MultiRoomDialog::toggleSelected(const QString &nick, bool fromNetwork)
{
    if (m_selected.contains(nick)) {
        m_selected.removeAll(nick);
        m_fromNetwork.removeAll(nick);
    } else {
        m_selected.append(nick);
        if (fromNetwork && !m_fromNetwork.contains(nick))
            m_fromNetwork.append(nick);
    }
    rebuild();
}

bool MultiRoomDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the invite field adds the nick; it must not reach the dialog's default button
    // and create the room before the list is complete.
    if (watched == m_invite && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
        // checked.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addNick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks run before anything changes, so a refused nick leaves the selection untouched. A nick
// already selected isn't added twice, but the field is still cleared as if it had been.
void MultiRoomDialog::addNick()
{
    const QString nick = m_invite->text().trimmed();
    if (nick.isEmpty())
        return;
    // Compared without regard to case: with own nick "Ana", typing "ANA" is refused too.
    if (!m_ownNick.isEmpty() && nick.compare(m_ownNick, Qt::CaseInsensitive) == 0) {
        Q_EMIT notice(QStringLiteral("Ese eres tú"), 4000);
        return;
    }
    // The nick goes into an INVITE as one parameter; what was typed stays to be put right.
    if (!ComposerActions::isTargetToken(nick) || nick.startsWith(u'#')) {
        Q_EMIT notice(QStringLiteral("Nick no válido: sin espacios ni comas"), 4000);
        return;
    }
    if (!m_selected.contains(nick)) {
        m_selected.append(nick);
        m_fromNetwork.append(nick);
    }
    m_invite->clear();
    m_results.clear();
    rebuild();
}

// Uses the same field as addNick() but leaves its text in place, so the query can be refined. An
// empty query does nothing, and neither does a click while a search is running.
void MultiRoomDialog::searchNetwork()
{
    const QString query = m_invite->text().trimmed().toLower();
    if (query.isEmpty() || m_search.isSearching())
        return;
    m_search.stop();
    m_results.clear();
    // Own nick and current guests are handed to the search along with the lowercased query.
    // rebuild() has to come after start(), because it reads isSearching() to show the progress
    // bar.
    m_search.start(query, m_ownNick, m_selected);
    rebuild();
}

// The fields are passed as typed, with no checks here. The outcome's notice is emitted whether or
// not a room was made; without a room the dialog stays open with its fields and guests intact for
// another try.
void MultiRoomDialog::create()
{
    MultiRoom::Request r;
    r.name = m_name->text();
    r.key = m_key->text();
    r.isPrivate = m_private->isChecked();
    r.invitees = m_selected;
    const MultiRoom::Outcome out = MultiRoom::create(m_screen, m_app.irc(), r);
    if (!out.notice.isEmpty())
        Q_EMIT notice(out.notice, out.noticeMs);
    if (out.created) {
        m_search.stop();
        accept();
    }
}

// Stops a running search before closing with the rejected result.
void MultiRoomDialog::cancel()
{
    m_search.stop();
    reject();
}
