/*
 * Shows one nick's profile in a dialog that switches between a loading view, an error view and the
 * content. The constructor builds the fixed parts and registers listeners; once the event loop
 * runs, afterFirstFrame() asks the server for data, and answers come back through onRecord().
 * State lives in m_loading and m_record, from which shownState() picks the view, and each change
 * ends in rebuild(), which builds the content anew from the current values. The personal card is
 * the exception: it is kept and moved between rebuilds, so text being typed in its editor is not
 * lost.
 */
#include "profile_screen.h"

#include "base/app_error.h"
#include "base/log.h"
#include "screens/channel/channel_owner_badge.h"
#include "screens/people/flow_layout.h"
#include "screens/people/own_account_widgets.h"
#include "screens/profile/profile_editor.h"
#include "screens/profile/profile_settings_sheet.h"
#include "screens/radio/now_playing_share_card.h"
#include "screens/radio/song_request_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_start.h"
#include "state/avatars/metadata_notifier.h"
#include "state/messages/nick_color.h"
#include "state/profile/profile_values.h"
#include "state/radio/radio_provider.h"
#include "state/radio/radio_share.h"
#include "state/settings/notification_settings_notifier.h"
#include "ui/accessibility.h"
#include "ui/avatar_tile.h"
#include "ui/toast_notice.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// Plain text keeps nicks, channel names and other text from the network from being rendered as
// markup. With pt 0 and bold false the inherited font is left alone; pt 0 with bold true changes
// only the weight.
QLabel *plainLabel(const QString &text, QWidget *parent, int pt = 0, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (pt || bold) {
        QFont f = l->font();
        if (pt)
            f.setPointSize(pt);
        f.setBold(bold);
        l->setFont(f);
    }
    return l;
}

// Writes alpha first, the order Qt style sheets read: opaque gold becomes "#ffffd700". The usual
// "#rrggbb" name would drop the transparency used for borders and channel tags.
QString css(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

} // namespace

// The services in deps are used through the whole life of the screen and must outlive it. m_nick
// is fixed here and trimmed, and is the nick all later comparisons and requests use, whatever the
// own nick becomes.
ProfileScreen::ProfileScreen(const QString &nick, Deps deps, const ChatColours &colours,
                             QWidget *parent, Timings timings)
    : QDialog(parent)
    , m_nick(nick.trimmed())
    , m_deps(std::move(deps))
    , m_colours(colours)
    , m_timings(timings)
    , m_stack(new QStackedWidget(this))
    , m_scroll(new QScrollArea(this))
    , m_title(new QLabel(this))
{
    // Closing through accept() or reject() also destroys the dialog, so work that finishes later
    // has to be tied to this object or hold a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QStringLiteral("Perfil de ") + m_nick;
    setWindowTitle(title);
    setAccessibleName(title);
    resize(520, 720);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // App bar.
    auto *bar = new QFrame(this);
    const QColor fg = ChatColours::contrastText(m_colours.primary);
    bar->setStyleSheet(QStringLiteral("QFrame { background: %1; } QLabel, QPushButton { color: %2; "
                                      "background: transparent; border: none; }")
                           .arg(css(m_colours.primary), css(fg)));
    auto *barRow = new QHBoxLayout(bar);
    auto *back = new QPushButton(QStringLiteral("←"), bar);
    back->setAccessibleName(QStringLiteral("Volver"));
    back->setToolTip(QStringLiteral("Volver"));
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    m_title->setText(title);
    m_title->setTextFormat(Qt::PlainText);
    QFont tf = m_title->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 3);
    m_title->setFont(tf);
    auto *settings = new QPushButton(QStringLiteral("⚙"), bar);
    settings->setObjectName(QStringLiteral("profileSettingsButton"));
    settings->setAccessibleName(QStringLiteral("Configuración del perfil"));
    settings->setToolTip(QStringLiteral("Configuración del perfil"));
    connect(settings, &QPushButton::clicked, this, [this] { openProfileSettings(); });
    barRow->addWidget(back);
    barRow->addWidget(m_title, 1);
    barRow->addWidget(settings);
    // The bar sits outside the stacked views, so going back and opening the settings also work
    // while loading and after an error.
    root->addWidget(bar);

    // Loading view.
    auto *loading = new QWidget(this);
    auto *ll = new QVBoxLayout(loading);
    ll->addStretch();
    auto *spinner = plainLabel(QStringLiteral("⏳"), loading, 28);
    spinner->setAlignment(Qt::AlignCenter);
    auto *loadingText = plainLabel(QStringLiteral("Cargando información..."), loading);
    loadingText->setAlignment(Qt::AlignCenter);
    ll->addWidget(spinner);
    ll->addSpacing(16);
    ll->addWidget(loadingText);
    ll->addStretch();

    // Error view.
    auto *error = new QWidget(this);
    auto *el = new QVBoxLayout(error);
    el->addStretch();
    auto *crossed = plainLabel(QStringLiteral("🚫"), error, 40);
    crossed->setAlignment(Qt::AlignCenter);
    auto *errorText =
        plainLabel(QStringLiteral("No se pudo obtener información del usuario"), error, 12);
    errorText->setAlignment(Qt::AlignCenter);
    auto *retryButton = new QPushButton(QStringLiteral("Reintentar"), error);
    retryButton->setObjectName(QStringLiteral("retryButton"));
    retryButton->setAccessibleName(QStringLiteral("Reintentar"));
    connect(retryButton, &QPushButton::clicked, this, &ProfileScreen::retry);
    el->addWidget(crossed);
    el->addSpacing(16);
    el->addWidget(errorText);
    el->addSpacing(24);
    el->addWidget(retryButton, 0, Qt::AlignCenter);
    el->addStretch();

    m_scroll->setWidgetResizable(true);
    m_scroll->setAccessibleName(QStringLiteral("Perfil de ") + m_nick);
    // The order of these three calls fixes the indexes rebuild() uses: 0 loading, 1 error, 2
    // content.
    m_stack->addWidget(loading);
    m_stack->addWidget(error);
    m_stack->addWidget(m_scroll);
    root->addWidget(m_stack, 1);

    // Lines come from the service; the listener ends with this screen.
    m_deps.irc.userInfoListeners.add(this, [this](const IRCUser &record) {
        if (record.nick.compare(m_nick, Qt::CaseInsensitive) == 0)
            onRecord(record);
    });
    // Other nicks' values never redraw it; its own are drawn once per turn of the event loop.
    connect(&m_deps.metadata, &MetadataNotifier::keyChanged, this,
            [this](const QString &lowerNick, const QString &) {
                if (!m_metadataChanged && lowerNick.compare(m_nick, Qt::CaseInsensitive) == 0)
                    m_metadataChanged = true;
            });
    connect(&m_deps.metadata, &StateNotifier::changed, this, [this] {
        // The flag is exchanged before the state is tested, so it is cleared even when no content
        // is shown. Nothing is lost by that, because the next content is built from the notifier's
        // current values.
        if (std::exchange(m_metadataChanged, false) && shownState() == QLatin1String("content"))
            rebuild();
    });
    // The content reads stored settings only while it is being built, so a change made elsewhere,
    // such as a mute, shows up only after a rebuild. In the other views there is nothing to
    // refresh.
    connect(&m_deps.notifications, &StateNotifier::changed, this, [this] {
        if (shownState() == QLatin1String("content"))
            rebuild();
    });
    // A confirmed own nick change decides whether this is still the own profile.
    m_deps.irc.ownNickListeners.add(this, [this](const QString &) {
        if (shownState() == QLatin1String("content"))
            rebuild();
    });

    rebuild();
    // Waits until control is back in the event loop, so the requests do not run inside the
    // constructor and the caller can show the dialog first.
    QTimer::singleShot(0, this, &ProfileScreen::afterFirstFrame);
}

// Asked anew each time instead of being stored, because the own nick can change while the screen
// is open. On the profile of "Ana", going from "Ana" to "Ana2" makes this false, while going to
// "ANA" keeps it true. An empty own nick never matches.
bool ProfileScreen::isOwnProfile() const
{
    const QString own = m_deps.irc.nick();
    return !own.isEmpty() && own.compare(m_nick, Qt::CaseInsensitive) == 0;
}

// Loading wins over a record already held, so a retry or an early record does not show content too
// soon. Once loading is over, the record alone decides between content and error.
QString ProfileScreen::shownState() const
{
    if (m_loading)
        return QStringLiteral("loading");
    return m_record ? QStringLiteral("content") : QStringLiteral("error");
}

namespace {

// A record from a real answer; the bare one left by "no such nick" does not count.
std::optional<IRCUser> answeredRecord(const IRCService &irc, const QString &nick)
{
    std::optional<IRCUser> held = irc.getUser(nick);
    // Either field is enough to count as an answer: a record with a host but no username is
    // returned, one with neither is treated as if no record were held.
    if (held && !held->username && !held->host)
        return std::nullopt;
    return held;
}

} // namespace

// A held record takes the same path as a network answer, through onRecord(). The timer copies the
// record, since the local one is gone by the time it fires, and the delay lets afterFirstFrame()
// set m_whoisRequested first; a direct call would find it false and leave the loading view up.
void ProfileScreen::requestUserInfo()
{
    if (const auto held = answeredRecord(m_deps.irc, m_nick)) {
        // Published on the next turn, as an answer would be.
        QTimer::singleShot(0, this, [this, record = *held] { onRecord(record); });
    }
    // Asked even with a record held: it may be old, and the reply replaces it.
    m_deps.irc.sendWhois(m_nick);
}

void ProfileScreen::afterFirstFrame()
{
    // Looked up before the request so that the timeout is set only when nothing is held; a held
    // record ends the loading view by itself on the next turn.
    const bool held = answeredRecord(m_deps.irc, m_nick).has_value();
    requestUserInfo();
    m_whoisRequested = true;
    if (!held) {
        // Gives up on a silent server and turns the loading view into the error view. An answer
        // that came in time has cleared m_loading, so the timer then does nothing. A late answer
        // still goes through onRecord() and replaces the error with content.
        QTimer::singleShot(m_timings.loadingTimeoutMs, this, [this] {
            if (m_loading && !m_record) {
                m_loading = false;
                rebuild();
            }
        });
    }
    if (!m_metadataRequested) {
        m_metadataRequested = true;
        // Without a metadata capability nothing is asked and the card stays hidden.
        if (m_deps.irc.supportsMetadata())
            m_deps.irc.listMetadata(m_nick);
    }
}

// Each answer replaces the whole record, so a second one redraws with newer data. One that comes
// before the screen has made its own request is stored, but the loading view stays until
// afterFirstFrame() has run.
void ProfileScreen::onRecord(const IRCUser &record)
{
    // The service announces a bare record when the nick is not on the network (401): that is
    // no answer, and the error view says so.
    if (!record.username && !record.host)
        return;
    m_record = record;
    if (m_whoisRequested)
        m_loading = false;
    rebuild();
}

// The loading view is drawn before the request goes out. An answer clears m_loading through
// onRecord(); if none has come after retryMs, the timer clears it and, with no record held, the
// error view returns.
void ProfileScreen::retry()
{
    m_loading = true;
    rebuild();
    requestUserInfo();
    QTimer::singleShot(m_timings.retryMs, this, [this] {
        if (m_loading) {
            m_loading = false;
            rebuild();
        }
    });
}

void ProfileScreen::notice(const QString &text, int ms)
{
    TLOG(QStringLiteral("👤 [PERFIL] ") + text);
    ToastNotice::show(this, text, ms, ToastNotice::Placement::bottom);
}

// accept() hides the dialog, so the visibility test lets a repeated click through only once. The
// signal goes out before closing, while the screen still exists for its receivers.
void ProfileScreen::openPrivateMessage()
{
    if (!isVisible())
        return;
    Q_EMIT privateMessageRequested(m_nick);
    accept();
}

// Sends HELP to two services one after the other. If the first cannot be sent, the second is never
// scheduled. The second send reads the network's service nick when the timer fires and gives no
// notice of its own, and it is dropped if the screen has been destroyed meanwhile.
void ProfileScreen::requestVirtualIpHelp()
{
    const bool sent =
        m_deps.irc.sendPrivmsg(m_deps.irc.network().hostServNick, QStringLiteral("HELP"));
    if (!sent) {
        notice(QStringLiteral("No estás conectado al servidor"), 3000);
        return;
    }
    notice(QStringLiteral("Se ha enviado una petición de ayuda al bot ipvirtual para cambiar tu "
                          "IP virtual."),
           3000);
    QTimer::singleShot(m_timings.secondHelpMs, this, [this] {
        m_deps.irc.sendPrivmsg(m_deps.irc.network().vhostServiceNick, QStringLiteral("HELP"));
    });
}

// Success here only means the request went out, hence a notice that speaks of changing and not of
// changed. The redraw comes later, from the own-nick listener, once the change is confirmed.
void ProfileScreen::changeOwnNick(const QString &nick)
{
    if (!m_deps.irc.changeNick(nick)) {
        notice(QStringLiteral("No estás conectado al servidor"), 2000);
        return;
    }
    notice(QStringLiteral("Cambiando nick a ") + nick + QStringLiteral("..."), 2000);
}

// Works on a copy of the stored set and sends back a change that holds only that set. Nicks are
// kept in lower case, so "Ana" is stored as "ana"; buildContent() must look it up in the same form
// or the switch would show the wrong state.
void ProfileScreen::toggleMute()
{
    QSet<QString> muted = m_deps.notifications.value().mutedUsers;
    const QString lower = m_nick.toLower();
    if (muted.contains(lower))
        muted.remove(lower);
    else
        muted.insert(lower);
    NotificationSettings::Change change;
    change.mutedUsers = muted;
    m_deps.notifications.update(change);
}

// open() does not block, so the caller gets the sheet while it is on screen. The sheet is a child
// of this dialog and cannot outlive it.
QDialog *ProfileScreen::openProfileSettings()
{
    auto *sheet = new ProfileSettingsSheet(m_deps.notifications, this);
    sheet->open();
    return sheet;
}

// Builds the card on first use and then returns the same one, which keeps unsaved text across
// rebuilds. The editor reports back through two callbacks, onProfileSaved() and notice(), and
// knows nothing of this screen.
QWidget *ProfileScreen::personalSection()
{
    if (m_personal)
        return m_personal;
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setAccessibleName(QStringLiteral("Perfil Personal"));
    card->setStyleSheet(
        QStringLiteral("QFrame#sectionCard { background: %1; border-radius: 12px; "
                       "border: 1px solid %2; }")
            .arg(css(m_colours.surface), css(ChatColours::withAlpha(m_colours.primary, 0.2))));
    auto *l = new QVBoxLayout(card);
    l->setSpacing(12);
    l->addWidget(plainLabel(QStringLiteral("Perfil Personal"), card, 13, true));
    // The service keeps no records: a fresh one for the nick, saved as a separate task.
    std::optional<UserProfile> found = m_profiles.lookup(m_nick);
    UserProfile record = found.value_or(UserProfile{});
    if (!found) {
        record.nick = m_nick;
        QTimer::singleShot(0, this, [this, record] { m_profiles.saveProfile(record); });
    }
    m_editor = new ProfileEditor(
        record, m_deps.irc, m_deps.metadata,
        [this](const UserProfile &saved) { onProfileSaved(saved); },
        [this](const QString &text, int ms) { notice(text, ms); }, card);
    l->addWidget(m_editor);
    // The buttons run the opener's own avatar actions; an opener without them leaves them out.
    auto addAction = [this, card, l](const QString &objectName, const QString &text,
                                     const QString &name, const std::function<void()> &action) {
        // An empty std::function would throw when called, so the button is not created at all.
        if (!action)
            return;
        auto *button = new QPushButton(text, card);
        button->setObjectName(objectName);
        button->setAccessibleName(name);
        connect(button, &QPushButton::clicked, this, action);
        l->addWidget(button);
    };
    addAction(QStringLiteral("generateAvatar"), QStringLiteral("✨  Generar Avatar SVG"),
              QStringLiteral("Generar Avatar SVG"), m_deps.openAvatarGenerator);
    addAction(QStringLiteral("removeAvatar"), QStringLiteral("⊖  Quitar Avatar"),
              QStringLiteral("Quitar Avatar"), m_deps.removeOwnAvatar);
    m_personal = card;
    return card;
}

// Called from inside the editor's save(). Updating the notification settings can trigger a rebuild
// at that point, which is one more reason why rebuild() moves the personal card instead of
// deleting it with the old content. The settings are updated before publishOwnStyle() is called,
// so the new symbol is handed over first.
void ProfileScreen::onProfileSaved(const UserProfile &record)
{
    m_profiles.saveProfile(record);
    if (record.gender) {
        NotificationSettings::Change change;
        change.gender = ProfileEdit::genderSymbol(*record.gender);
        m_deps.notifications.update(change);
        if (m_deps.publishOwnStyle)
            m_deps.publishOwnStyle();
    }
    // After the save's own message.
    QTimer::singleShot(2000, this, [this] { notice(QStringLiteral("Perfil actualizado"), 4000); });
}

// Single place where the visible view changes. For content it builds a complete new widget tree,
// moves the personal card over, swaps the trees and puts the scroll position back. Loading and
// error only switch the page and leave any earlier content in the scroll area.
void ProfileScreen::rebuild()
{
    const QString state = shownState();
    // These lists describe what is on screen, so they are emptied before the early returns; in the
    // loading and error views they stay empty.
    m_texts.clear();
    m_sections.clear();
    m_badges.clear();
    if (state == QLatin1String("loading")) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (state == QLatin1String("error")) {
        m_stack->setCurrentIndex(1);
        return;
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("profileContent"));
    content->setStyleSheet(
        QStringLiteral("QWidget#profileContent { background: %1; } "
                       "QLabel { color: %2; background: transparent; }")
            .arg(css(m_colours.background), css(m_colours.text)));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    if (m_personal) {
        // Out of the old content before it goes; dropped once this is no longer the own profile.
        m_personal->hide();
        // The card is still a child of the old content and would be destroyed with it. Moving it
        // under the dialog takes it out of that tree, and buildContent() puts it into the new one.
        m_personal->setParent(this);
        if (!isOwnProfile())
            delete m_personal;
    }
    buildContent(layout);
    layout->addStretch();
    // Read before the old widget is taken out, since the scroll bar's range depends on that
    // widget; without this, each redraw would send the reader back to the top.
    const int keep = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // The old content goes once control is back in the event loop: a rebuild can come from
    // inside one of its own controls' handlers (the away switch redraws the own record).
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // The scroll area takes ownership here. The old widget had to be taken out first, because
    // setWidget() deletes the one it still holds at once.
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(keep);
    m_stack->setCurrentIndex(2);
}

// Needs m_record to be set, which rebuild() ensures by calling it only in the content state. The
// order of the blocks is the order on screen, and out must already be installed on the content
// widget, because that widget becomes the parent of nearly everything created here.
void ProfileScreen::buildContent(QVBoxLayout *out)
{
    using namespace ProfileValues;
    const IRCUser &r = *m_record;
    const bool own = isOwnProfile();
    QWidget *parent = out->parentWidget();

    // Adds an empty card with its title and returns the card's layout for the caller to fill. The
    // title is recorded in both lists, so blocks that do not use this helper have to add it
    // themselves.
    auto section = [&](const QString &title) {
        auto *card = new QFrame(parent);
        card->setObjectName(QStringLiteral("sectionCard"));
        card->setAccessibleName(title);
        card->setStyleSheet(
            QStringLiteral("QFrame#sectionCard { background: %1; border-radius: "
                           "12px; border: 1px solid %2; }")
                .arg(css(m_colours.surface), css(ChatColours::withAlpha(m_colours.primary, 0.2))));
        auto *l = new QVBoxLayout(card);
        l->setSpacing(12);
        l->addWidget(plainLabel(title, card, 13, true));
        m_sections.append(title);
        m_texts.append(title);
        out->addWidget(card);
        return l;
    };
    // The value can be selected with the mouse for copying, and its accessible name joins label
    // and value, so a screen reader does not announce a bare value. The pair is also recorded as
    // "label: value".
    auto row = [&](QVBoxLayout *into, const InfoRow &info) {
        auto *line = new QHBoxLayout;
        auto *icon = plainLabel(info.icon, parent, 14);
        icon->setAlignment(Qt::AlignTop);
        icon->setAccessibleName(info.label);
        line->addWidget(icon);
        auto *col = new QVBoxLayout;
        col->setSpacing(4);
        auto *label = plainLabel(info.label, parent, 9);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(css(m_colours.textSecondary)));
        auto *value = plainLabel(info.value, parent, 11);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAccessibleName(AccessibleValues::name(info.label, info.value));
        col->addWidget(label);
        col->addWidget(value);
        line->addLayout(col, 1);
        into->addLayout(line);
        m_texts.append(info.label + QStringLiteral(": ") + info.value);
    };

    // 1. Header card.
    const bool robot = isProfileRobot(m_nick, &r, m_deps.irc.network());
    auto *header = new QFrame(parent);
    header->setObjectName(QStringLiteral("profileHeader"));
    header->setAccessibleName(QStringLiteral("Cabecera del perfil"));
    header->setStyleSheet(
        QStringLiteral("QFrame#profileHeader { border-radius: 16px; background: qlineargradient("
                       "x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); } QLabel { color: %3; "
                       "background: transparent; }")
            .arg(css(m_colours.primary), css(m_colours.secondary),
                 css(ChatColours::contrastText(m_colours.primary))));
    auto *hl = new QHBoxLayout(header);
    auto *avatar = new AvatarTileWidget(header);
    avatar->setObjectName(QStringLiteral("profileAvatar"));
    avatar->setAccessibleName(QStringLiteral("Avatar de ") + m_nick);
    AvatarTileInputs look;
    look.nick = m_nick;
    look.size = 80;
    look.robot = robot;
    if (robot) {
        look.customIcon = QStringLiteral("🤖");
        // This QColor constructor ignores the alpha byte and gives an opaque colour, so the
        // see-through border below needs its own setAlphaF().
        look.from = QColor(0xFFFFD700);
        look.to = QColor(0xFFFFA500);
        QColor gold(0xFFFFD700);
        gold.setAlphaF(0.6f);
        look.border = gold;
        look.borderWidth = 2;
    } else {
        // The gradient runs from the nick's colour to the same colour at 70 % opacity, so the tile
        // keeps a single hue that depends on the nick.
        look.from = QColor::fromRgba(NickColors::hashedNickColor(m_nick));
        look.to = look.from;
        look.to.setAlphaF(0.7f);
        look.borderWidth = 0;
    }
    avatar->setInputs(look);
    avatar->setFixedSize(avatar->sizeHint());
    hl->addWidget(avatar);
    auto *hc = new QVBoxLayout;
    hc->addWidget(plainLabel(robot ? m_nick + QStringLiteral("  🤖") : m_nick, header, 18, true));
    m_texts.append(m_nick);
    auto badge = [&](const QString &text, const QString &name) {
        auto *b = plainLabel(text, header, 9, true);
        b->setObjectName(name);
        b->setAccessibleName(text);
        b->setWordWrap(false);
        hc->addWidget(b);
        m_badges.append(text);
    };
    if (robot)
        badge(QStringLiteral("🤖 Robot Parlanet"), QStringLiteral("robotBadge"));
    bool owner = false;
    // One channel is enough: "@#uno" and "~#dos" together give the badge, "@#uno" and "+#dos" do
    // not, because only the first character of each entry is compared.
    for (const QString &ch : r.channels)
        owner = owner || ch.startsWith(u'~') || ch.startsWith(u'&');
    if (owner)
        badge(QStringLiteral("👑 Propietario del canal"), QStringLiteral("ownerBadge"));
    if (r.isOperator)
        badge(QStringLiteral("✔ ") + staffBadgeText(r), QStringLiteral("staffBadge"));
    if (r.isAway)
        badge(QStringLiteral("Ausente"), QStringLiteral("awayBadge"));
    hc->addStretch();
    hl->addLayout(hc, 1);
    out->addWidget(header);
    // The channels the client shares with this user where they are owner or admin.
    auto *owned = new ChannelOwnerBadge(m_deps.irc, m_nick, parent);
    owned->setObjectName(QStringLiteral("channelOwnerBadge"));
    owned->setColours(m_colours);
    out->addWidget(owned, 0, Qt::AlignHCenter);
    out->addSpacing(8);

    // 2. Nick change, own profile only.
    TLOG(QStringLiteral("🔍 [PERFIL] Verificando perfil - currentNick: %1, nick: %2, propio: %3")
             .arg(m_deps.irc.nick(), m_nick, own ? QStringLiteral("sí") : QStringLiteral("no")));
    if (own) {
        QVBoxLayout *s = section(QStringLiteral("Cambiar Nick"));
        auto *tile = new NickChangeTile([this](const QString &n) { changeOwnNick(n); }, parent);
        tile->setObjectName(QStringLiteral("nickChangeTile"));
        tile->setCurrentNick(m_deps.irc.nick());
        s->addWidget(tile);
    }

    // 3 and 4. The radio: what plays (own profile), song requests (own and the radio bot's).
    if (m_deps.radio) {
        const bool radioSection = RadioShare::showsRadioSection(m_nick, m_deps.irc.nick());
        TLOG(QStringLiteral("🎵 [PERFIL] Verificando sección Radio - isOwnProfile: %1")
                 .arg(radioSection ? QStringLiteral("true") : QStringLiteral("false")));
        if (radioSection) {
            const RadioState &rs = m_deps.radio->value();
            TLOG(QStringLiteral("🎵 [PERFIL] Radio state - isPlaying: %1, activeStation: %2")
                     .arg(rs.isPlaying ? QStringLiteral("true") : QStringLiteral("false"),
                          rs.activeStation ? rs.activeStation->name : QStringLiteral("null")));
            QVBoxLayout *s = section(QStringLiteral("Radio"));
            auto *card = new NowPlayingShareCard(
                *m_deps.radio, m_deps.currentTarget,
                [this](const QString &target, const QString &station, const QString &song) {
                    shareSong(target, station, song);
                },
                parent);
            s->addWidget(card);
        }
        if (RadioShare::showsRequestSection(m_nick, m_deps.irc.nick(), m_deps.radioBotNick)) {
            QVBoxLayout *s = section(QStringLiteral("Vexaria Radio"));
            s->addWidget(new SongRequestPromoCard(
                [this] {
                    if (m_deps.requestSong)
                        m_deps.requestSong();
                },
                parent));
        }
    }

    // 5. Basic information.
    {
        QVBoxLayout *s = section(QStringLiteral("Información Básica"));
        for (const InfoRow &info : basicInfo(r))
            row(s, info);
    }

    // 6. The own editor, the public card (only with METADATA), then the own away section.
    if (own) {
        out->addWidget(personalSection());
        // rebuild() hid the card before moving it, and a widget hidden explicitly stays hidden
        // under a new parent until it is shown again.
        m_personal->show();
        // The personal card is not made by section(), so its title is recorded by hand, as is that
        // of the away card below.
        m_sections.append(QStringLiteral("Perfil Personal"));
        m_texts.append(QStringLiteral("Perfil Personal"));
    }
    if (m_deps.irc.supportsMetadata()) {
        // The values are looked up by lower-case nick. An unknown nick yields an empty default, so
        // the list is empty too and no empty card is drawn.
        const QList<InfoRow> card = publicCard(m_deps.metadata.value().value(m_nick.toLower()));
        if (!card.isEmpty()) {
            QVBoxLayout *s = section(QStringLiteral("Ficha"));
            for (const InfoRow &info : card)
                row(s, info);
        }
    }
    // Shown only on the own profile and only when the opener supplied the away state, which is
    // dereferenced on the next line.
    if (own && m_deps.away) {
        auto *away = new AwayStatusCard(m_deps.irc, *m_deps.away, parent);
        out->addWidget(away);
        m_sections.append(QStringLiteral("Estado de Ausencia"));
        m_texts.append(QStringLiteral("Estado de Ausencia"));
    }

    const ProfileOffers offers = offersFor(own, r);
    // 7. Notifications: the per-user mute.
    if (offers.mute) {
        QVBoxLayout *s = section(QStringLiteral("Notificaciones"));
        auto *mute =
            new QCheckBox(QStringLiteral("Silenciar notificaciones de este usuario"), parent);
        mute->setObjectName(QStringLiteral("muteSwitch"));
        mute->setAccessibleName(QStringLiteral("Silenciar notificaciones de este usuario"));
        mute->setAccessibleDescription(QStringLiteral("No sonar cuack ni alertas cuando hable"));
        mute->setChecked(m_deps.notifications.value().mutedUsers.contains(m_nick.toLower()));
        // The handler toggles the stored set; the switch's own value is not consulted.
        connect(mute, &QCheckBox::clicked, this, [this] { toggleMute(); });
        s->addWidget(mute);
        s->addWidget(plainLabel(QStringLiteral("No sonar cuack ni alertas cuando hable"), parent));
    }

    // 8. State.
    if (showsStatus(r)) {
        QVBoxLayout *s = section(QStringLiteral("Estado"));
        // The idle setting and the current time are read at each redraw, so these rows show the
        // moment of the last rebuild and do not tick on their own.
        for (const InfoRow &info : statusRows(r, m_deps.showIdle(), Timestamp::now()))
            row(s, info);
    }

    // 9. Channels, as received.
    if (!r.channels.isEmpty()) {
        QVBoxLayout *s = section(QStringLiteral("Canales (%1)").arg(r.channels.size()));
        auto *wrap = new QWidget(parent);
        auto *flow = new FlowLayout(8, 8, wrap);
        for (const QString &ch : r.channels) {
            // Channel names come from the network, so the cleaned text is used for the label, the
            // accessible name and the recorded text alike.
            const QString shown = cleanRemoteText(ch);
            auto *tag = plainLabel(shown, wrap, 9);
            tag->setWordWrap(false);
            tag->setAccessibleName(shown);
            tag->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; "
                                              "border-radius: 8px; padding: 2px 6px;")
                                   .arg(css(ChatColours::withAlpha(m_colours.primary, 0.2)),
                                        css(ChatColours::withAlpha(m_colours.primary, 0.4))));
            flow->addWidget(tag);
            m_texts.append(shown);
        }
        s->addWidget(wrap);
    }

    // 10 and 11. Buttons.
    if (offers.privateMessage) {
        auto *pm = new QPushButton(QStringLiteral("💬  Mensaje Privado"), parent);
        pm->setObjectName(QStringLiteral("privateMessageButton"));
        pm->setAccessibleName(QStringLiteral("Mensaje Privado"));
        connect(pm, &QPushButton::clicked, this, &ProfileScreen::openPrivateMessage);
        out->addWidget(pm, 0, Qt::AlignHCenter);
    }
    if (offers.virtualIp) {
        auto *vip = new QPushButton(QStringLiteral("🛡  Cambiar IP Virtual"), parent);
        vip->setObjectName(QStringLiteral("virtualIpButton"));
        vip->setAccessibleName(QStringLiteral("Cambiar IP Virtual"));
        connect(vip, &QPushButton::clicked, this, &ProfileScreen::requestVirtualIpHelp);
        out->addWidget(vip, 0, Qt::AlignHCenter);
    }
}

// Starts the sending and returns at once; the result is handled in the coroutine below, possibly
// after this screen has been closed.
void ProfileScreen::shareSong(const QString &target, const QString &station,
                              const QString &song)
{
    // The lambda captures nothing on purpose. The closure dies when shareSong() returns, while the
    // coroutine may still be suspended; parameters taken by value are copied into the coroutine's
    // frame and live as long as it does. The radio and the IRC service are plain pointers, so they
    // must last until the sending ends.
    auto run = [](QPointer<ProfileScreen> self, RadioProvider *radio, IRCService *irc,
                  QString target, QString station, QString song,
                  std::function<void(const QString &, int, int)> openerNotice) -> QCoro::Task<> {
        QString error;
        try {
            co_await RadioShare::shareNowPlaying(*radio, *irc, target, station, song);
        } catch (const AppError &e) {
            // Only this kind of error carries a message for the user, so it is kept for the notice
            // below; error stays null when nothing was thrown.
            error = e.message();
        } catch (const std::exception &) {
            co_return; // the radio went away with the app
        }
        // The user may have closed the screen during the wait. The guarded pointer is null once it
        // is destroyed, and the visibility test covers a dialog that is hidden but not yet
        // deleted.
        if (!self || !self->isVisible())
            co_return;
        if (!error.isNull()) {
            self->notice(QStringLiteral("Error al enviar canción: ") + error, 3000);
            co_return;
        }
        const QString done = QStringLiteral("✅  Canción enviada a ") + target;
        // The screen closes right after this, so the opener's own notice is preferred: it can stay
        // readable once the dialog is gone.
        if (openerNotice)
            openerNotice(done, 3000, 1);
        else
            self->notice(done, 3000);
        self->accept();
    };
    StartUp::runDetached(
        run(this, m_deps.radio, &m_deps.irc, target, station, song, m_deps.openerNotice),
        QStringLiteral("PERFIL"));
}

// Null until the personal card has been built for the first time, which happens only when content
// is drawn for the own nick.
ProfileEditor *ProfileScreen::editor() const
{
    return m_editor;
}
