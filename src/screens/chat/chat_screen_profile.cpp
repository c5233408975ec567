// The chat screen's profile screens and the own sheet: opened from the user sheet, the own
// nick and the top bar's profile button.
#include "chat_screen.h"

#include "screens/people/role_icon_editor.h"
#include "screens/profile/letter_colours_editor.h"
#include "screens/profile/nick_format_sheet.h"
#include "screens/profile/own_profile_sheet.h"
#include "screens/profile/profile_screen.h"
#include "screens/radio/song_request_dialog.h"
#include "screens/settings/appearance_pages.h"
#include "services/irc/irc_service.h"
#include "services/web/nick_style_api.h"
#include "state/moderation/staff_status.h"

#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/nick_style_notifier.h"
#include "state/chat/chat_screen_state.h"
#include "screens/settings/avatar_status_section.h"
#include "services/web/avatar_endpoints.h"
#include "state/messages/nick_color.h"
#include "ui/question_box.h"

#include "state/avatars/avatar_lookup_cache.h"
#include "state/people/private_housekeeping.h"

#include "ui/external_link.h"
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Opens the profile of any nick, the user's own sheet and the editors reached from them: avatar,
// profile photo, nick format and letter colours. The own sheet emits a key for each choice, and
// the handler here opens the matching window or calls a method shared with other parts of the
// screen. Destructive choices ask first and do their work in the question's callback. Windows that
// need values which may change receive functions instead of copies, and results are reported as
// notices with kind 1 for success and 2 for failure.
void ChatScreen::openProfile(const QString &nick)
{
    if (nick.trimmed().isEmpty())
        return;
    // The functions in here run later, when the profile screen calls them, so they read the
    // preference and the open conversation as they are at that moment.
    ProfileScreen::Deps deps{
        m_app.irc(), m_app.avatars().metadata(), m_app.notificationSettings(), &m_app.awayState(),
        [this] { return m_app.preferences().getBool(QStringLiteral("message_show_idle"), false); }};
    // The own profile's avatar actions are the own sheet's.
    deps.openAvatarGenerator = [this, nick] { openAvatarGenerator(nick); };
    deps.removeOwnAvatar = [this, nick] { askToRemoveOwnAvatar(nick); };
    deps.radio = &m_app.radio();
    deps.radioBotNick = m_app.irc().network().radioBotNick;
    // No open conversation is given as an empty string.
    deps.currentTarget = [this] { return m_state->openTarget().value_or(QString()); };
    deps.requestSong = [this] { requestSong(QString::fromLatin1(SongRequestDialog::kDefaultChannel)); };
    deps.openerNotice = [this](const QString &text, int ms, int kind) {
        showNotice(text, ms, kind);
    };
    // The dependencies are moved into the screen, so deps must not be used after this line.
    auto *screen = new ProfileScreen(nick, std::move(deps), m_colours, this);
    screen->setObjectName(QStringLiteral("profileScreen"));
    connect(screen, &ProfileScreen::privateMessageRequested, this,
            [this](const QString &n) { m_state->openPrivateChat(n); });
    screen->open();
}

// Returns null while there is no nick, since the sheet and its actions are all tied to one. The
// options are a snapshot: the open sheet is not updated from here when they change.
OwnProfileSheet *ChatScreen::openOwnProfileSheet()
{
    IRCService &irc = m_app.irc();
    const QString nick = irc.nick();
    if (nick.isEmpty())
        return nullptr;
    OwnProfileSheet::Options o;
    o.nick = nick;
    o.isStaff = StaffStatus::of(m_app).isStaff();
    o.isOperator = irc.isOperator();
    o.currentChannel = m_state->openTarget().value_or(QString());
    {
        // The chosen colour (a palette index or the raw bits of a mix), else the nick's own.
        PreferenceStore &prefs = m_app.preferences();
        std::optional<quint32> chosen;
        // The key is tested first, so an unset colour is not confused with a stored number. The
        // casts drop the sign before widening: a mix stored as -65536 becomes 4294901760, that is
        // 0xFFFF0000, where widening it directly would keep it negative.
        if (prefs.contains(QStringLiteral("notification_nick_color_v1")))
            chosen = NickColors::styleColor(
                qint64(quint32(prefs.getInt(QStringLiteral("notification_nick_color_v1")))));
        // An unset or unusable choice falls back to the colour computed from the nick.
        o.nickColour = QColor::fromRgba(chosen.value_or(NickColors::hashedNickColor(nick)));
    }
    auto *sheet = new OwnProfileSheet(o, m_colours, this);
    // The handler keeps the nick the sheet was opened with, even if the nick changes while the
    // sheet is open.
    connect(sheet, &OwnProfileSheet::chosen, this, [this, nick](const QString &key) {
        IRCService &irc = m_app.irc();
        if (key == QLatin1String("profile")) {
            openProfile(nick);
        } else if (key == QLatin1String("werewolf")) {
            openWerewolfCommands();
        } else if (key == QLatin1String("nick")) {
            auto *ask = new QInputDialog(this);
            ask->setAttribute(Qt::WA_DeleteOnClose);
            ask->setObjectName(QStringLiteral("changeNickDialog"));
            ask->setWindowTitle(QStringLiteral("Cambiar Nick"));
            ask->setAccessibleName(QStringLiteral("Cambiar Nick"));
            ask->setLabelText(QStringLiteral("Nuevo nick"));
            // Starts from the nick in use at this moment, not the captured one.
            ask->setTextValue(irc.nick());
            ask->setOkButtonText(QStringLiteral("Cambiar"));
            ask->setCancelButtonText(QStringLiteral("Cancelar"));
            connect(ask, &QInputDialog::textValueSelected, this, [this](const QString &text) {
                const QString next = text.trimmed();
                // The comparison minds case, so changing "ana" to "Ana" goes through, while an
                // empty or unchanged nick closes the question without a request.
                if (next.isEmpty() || next == m_app.irc().nick())
                    return;
                // True means that the request went out, not that the server accepted the nick, so
                // the notice speaks of a change under way.
                if (!m_app.irc().changeNick(next))
                    showNotice(QStringLiteral("No estás conectado al servidor"), 2000);
                else
                    showNotice(QStringLiteral("Cambiando nick a ") + next + QStringLiteral("..."),
                               2000);
            });
            ask->open();
        } else if (key == QLatin1String("theme")) {
            auto *dialog = new ThemeChoiceDialog(m_app, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        } else if (key == QLatin1String("roleIcons")) {
            openRoleIcons();
        } else if (key == QLatin1String("photo")) {
            // The sheet is gone first; the picker comes a moment later.
            QTimer::singleShot(300, this, [this] { pickProfilePhoto(); });
        } else if (key == QLatin1String("avatarEditor")) {
            openAvatarGenerator(nick);
        } else if (key == QLatin1String("removeAvatar")) {
            askToRemoveOwnAvatar(nick);
        } else if (key == QLatin1String("clearPrivates")) {
            // The clearing is supplied from outside as a function; until one is set this choice
            // does nothing.
            if (m_allPrivatesClearer)
                m_allPrivatesClearer();
        } else if (key == QLatin1String("clearFavourites")) {
            confirmClearFavourites();
        } else if (key == QLatin1String("operLogin")) {
            openOperatorLogin();
        } else if (key == QLatin1String("operMenu")) {
            openOperatorMenu();
        } else if (key == QLatin1String("adminPanel")) {
            openStaffPanel();
        } else if (key == QLatin1String("whois")) {
            // No host is given here, so the own nick is judged by its name alone.
            if (irc.isBot(nick, std::nullopt)) {
                showNotice(QStringLiteral("Los bots no responden a WHOIS."), 4000);
                return;
            }
            irc.sendWhois(nick);
            showWhoisDialog(nick);
        }
    });
    sheet->open();
    return sheet;
}

void ChatScreen::openAvatarGenerator(const QString &nick)
{
    // Every avatar is looked up afresh when next shown, the new one included.
    m_app.avatars().lookups().invalidate(nick);
    m_app.avatars().lookups().invalidateAll();
    // The editor is a web page opened outside this screen, and nothing here waits for it. The full
    // encoding keeps escaped characters escaped in the text of the link.
    openExternalLink(
        AvatarEndpoints::avatarEditorUrl(m_app.irc().network(), nick).toString(QUrl::FullyEncoded),
        this);
}

// The avatar is removed in the callback, after the user confirms. The box is returned already
// open.
QMessageBox *ChatScreen::askToRemoveOwnAvatar(const QString &nick)
{
    QMessageBox *box = AvatarStatusSection::removalQuestion(this, [this, nick] {
        const bool removed = m_app.avatars().removeOwnAvatar(nick);
        showNotice(removed ? QStringLiteral("Avatar eliminado. Se ha restaurado el avatar por defecto.")
                           : QStringLiteral("No se pudo eliminar el avatar. Inténtalo de nuevo."),
                   3000, removed ? 1 : 2);
    });
    box->open();
    return box;
}

// Borrows the settings section as an invisible worker. It must live until the upload ends, so it
// is freed by its own signal or, when nothing was picked, at the end of this method.
void ChatScreen::pickProfilePhoto()
{
    // The avatar section's own pick, preview and upload, with its messages on this screen.
    auto *flow = new AvatarStatusSection(m_app, this);
    flow->setObjectName(QStringLiteral("profilePhotoFlow"));
    // Qt shows a parent's children along with it unless they were hidden explicitly; without this
    // the section could appear on the chat screen.
    flow->hide();
    flow->setNoticeSink([this](const QString &text, int ms) { showNotice(text, ms); });
    // The hook runs before the picker opens, so whatever it sets on the flow applies to this pick.
    if (m_photoFlowSetup)
        m_photoFlowSetup(*flow);
    connect(flow, &AvatarStatusSection::uploadFinished, flow, &QObject::deleteLater);
    // Without a pick, the flow is released here instead of waiting for the end of an upload.
    if (!flow->pickAvatarGif())
        flow->deleteLater();
}

QMessageBox *ChatScreen::confirmClearFavourites()
{
    QMessageBox *box = askToConfirm(
        this,
        {QMessageBox::Warning, QStringLiteral("Limpiar todos los favoritos"),
         QStringLiteral("¿Estás seguro de que quieres eliminar todos los canales de favoritos? "
                        "Esta acción no se puede deshacer."),
         QStringLiteral("Limpiar"), QStringLiteral("clearFavouritesQuestion"),
         QStringLiteral("color: #F44336; font-weight: bold;")},
        [this] {
            // A returned value is the error text; an empty result means that the favourites were
            // cleared.
            if (const std::optional<QString> error =
                    PrivateHousekeeping::clearFavoriteChannels(*m_state, m_app.preferences()))
                showNotice(QStringLiteral("Error al limpiar favoritos: ") + *error, 3000, 2);
            else
                showNotice(PrivateHousekeeping::favouritesClearedText(), 4000, 1);
        });
    box->open();
    return box;
}

// Opens the nick format sheet on the notification settings. Publishing the style is handed over as
// a function, so the sheet decides when it happens.
NickFormatSheet *ChatScreen::openNickFormat()
{
    auto *sheet = new NickFormatSheet(
        m_app.notificationSettings(), [this] { m_app.avatars().styles().publishOwnNickStyle(); },
        m_colours, this);
    sheet->setOwnNick(m_app.irc().nick());
    // The opener is given to the sheet itself, and the editor becomes the sheet's child, so
    // closing and destroying the sheet takes the editor with it.
    sheet->setLetterEditorOpener([this, sheet] {
        const QString nick = m_app.irc().nick().trimmed();
        if (nick.isEmpty())
            return;
        NickStyleNotifier &styles = m_app.avatars().styles();
        // Styles are keyed by the nick in lower case. A nick without a style, or a style without
        // letters, starts the editor with an empty list.
        const QList<qint64> held =
            styles.value().value(nick.toLower()).letters.value_or(QList<qint64>{});
        // The save function holds the network manager and its own copy of the address, so it does
        // not reach back into this screen when it runs.
        QNetworkAccessManager *network = &m_app.network();
        const QString apiBase = m_app.irc().network().webApiBase;
        // The editor gets two functions: one saves the letters through the web service, the other
        // puts them into the styles held by the app, so they can show without being fetched again.
        auto *editor = new LetterColoursEditor(
            nick, held,
            [network, apiBase](QString n, std::optional<QList<qint64>> letters) {
                return NickStyleApi::saveLetters(*network, apiBase, std::move(n),
                                                 std::move(letters));
            },
            [&styles](const QString &n, const QList<qint64> &letters) {
                styles.setLetters(n, letters);
            },
            m_colours.accent, sheet);
        editor->open();
    });
    sheet->open();
    return sheet;
}
