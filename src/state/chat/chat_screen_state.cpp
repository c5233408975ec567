/*
 * Turns user actions and IRC service events into changes of the open conversation, the recent
 * list, the favourites, the archive and the sidebar order. Operations call the service first, then
 * update the notifiers that widgets watch, and emit conversationsChanged where the visible list
 * may differ. The list itself is not stored: it is computed on demand from the service's chat map,
 * less a set of hidden private nicks. Lookups of names use lower case, so that set, the preloaded
 * lines and the stored sets must be keyed that way. Preferences are read at construction and again
 * whenever the store is replaced.
 */
#include "state/chat/chat_screen_state.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_view_state.h"
#include "state/chat/messages_notifier.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"

#include <QTimer>
#include <qcoro/qcorotask.h>

// Works on a copy and leaves the input alone. Comparison ignores case but the new entry keeps its
// spelling: adding "#Sala" to ["#b", "#sala"] gives ["#Sala", "#b"]. The old entry goes before the
// new one is put in front, so a name already listed never pushes another out; with max 20, only a
// 21st distinct name drops the last.
QStringList recentsAfterAdd(const QStringList &recents, const QString &name,
                            const QSet<QString> &excluded, int max)
{
    const QString n = name.toLower();
    if (n.isEmpty() || excluded.contains(n))
        return recents;
    if (!recents.isEmpty() && recents.first().toLower() == n)
        return recents;
    QStringList next = recents;
    next.removeIf([&](const QString &e) { return e.toLower() == n; });
    next.prepend(name);
    if (next.size() > max)
        next = next.mid(0, max);
    return next;
}

// The store may be null; exclusions then last only as long as this object.
RecentConversations::RecentConversations(PreferenceStore *preferences, QObject *parent)
    : ValueNotifier({}, parent)
    , m_preferences(preferences)
{
    if (m_preferences) {
        for (const QString &n : m_preferences->getStringList(QLatin1String(kExcludedKey)))
            m_excluded.insert(n.toLower());
    }
}

void RecentConversations::add(const QString &name)
{
    const QStringList next = recentsAfterAdd(value(), name, m_excluded);
    // Excluded, empty or already first names come back unchanged, and set is then not called.
    if (next != value())
        set(next);
}

// The name enters the excluded set before it leaves the list, so an add caused by the list
// changing is already refused. Nothing in this class takes a name out of that set, so opening the
// conversation again does not bring it back to the recents.
void RecentConversations::exclude(const QString &name)
{
    const QString n = name.toLower();
    if (n.isEmpty())
        return;
    m_excluded.insert(n);
    if (m_preferences) {
        QStringList stored(m_excluded.begin(), m_excluded.end());
        // A QSet has no stable order; sorting makes the same set always give the same stored list.
        stored.sort();
        m_preferences->setStringList(QLatin1String(kExcludedKey), stored);
    }
    remove(name);
}

void RecentConversations::remove(const QString &name)
{
    const QString n = name.toLower();
    QStringList next = value();
    if (next.removeIf([&](const QString &e) { return e.toLower() == n; }) > 0)
        set(next);
}

// The current values are loaded before the service listeners are registered, so an event finds the
// lists already filled. The store's replaced signal runs the same loading again.
ChatScreenState::ChatScreenState(AppState &app, QObject *parent)
    : QObject(parent)
    , recents(&app.preferences())
    , m_app(app)
{
    ownNick.set(irc().nick());
    reloadSettings();
    loadStoredLists();
    QObject::connect(&app.preferences(), &PreferenceStore::replaced, this,
                     &ChatScreenState::loadStoredLists);
    QObject::connect(&m_app.notificationSettings(), &StateNotifier::changed, this,
                     &ChatScreenState::reloadSettings);
    QObject::connect(&m_app.privacySettings(), &StateNotifier::changed, this,
                     &ChatScreenState::reloadSettings);
    registerServiceListeners();
}

IRCService &ChatScreenState::irc()
{
    return m_app.irc();
}

void ChatScreenState::reloadSettings()
{
    settings.set(
        IncomingMessageSettings::from(m_app.notificationSettings(), m_app.privacySettings()));
}

void ChatScreenState::loadStoredLists()
{
    PreferenceStore &p = m_app.preferences();
    auto lowerSet = [&](const char *key) {
        QSet<QString> out;
        for (const QString &n : p.getStringList(QLatin1String(key)))
            out.insert(n.toLower());
        return out;
    };
    // Must be loaded before the favourites, which are filtered against it below.
    m_favouritesExcluded = lowerSet(kFavouritesExcludedKey);
    // A stored favourite the user removed since is dropped, and the list written back.
    const QStringList storedFavourites = p.getStringList(QLatin1String(kFavouritesKey));
    QSet<QString> kept;
    for (const QString &n : storedFavourites) {
        if (!m_favouritesExcluded.contains(n.toLower()))
            kept.insert(n.toLower());
    }
    favourites.set(kept);
    // The set is also smaller when two stored entries differ only by case: "#A" and "#a" become
    // one, and the list is then written back in its lower-cased form.
    if (kept.size() < storedFavourites.size())
        saveSet(kFavouritesKey, kept);
    archived.set(lowerSet(kArchivedKey));
    QStringList order;
    for (const QString &n : p.getStringList(QLatin1String(kSidebarOrderKey)))
        order.append(n.toLower());
    sidebarOrder.set(order);
}

void ChatScreenState::saveSet(const char *key, const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    m_app.preferences().setStringList(QLatin1String(key), list);
}

void ChatScreenState::registerServiceListeners()
{
    IRCService &s = irc();
    // A negative time means there is no measurement: -1 clears the value, while 0 is kept as a
    // real latency.
    s.latencyListeners.add(
        this, [this](int ms) { latency.set(ms < 0 ? std::nullopt : std::optional<int>(ms)); });
    s.joinRefusedListeners.add(
        this, [this](const QString &channel, const QString &text, const QString &numeric) {
            // Moves away from the channel before the signals go out, so their receivers already
            // see the new open conversation.
            leaveUnusableChannel(channel);
            Q_EMIT conversationsChanged();
            Q_EMIT joinRefused(channel, text, numeric);
        });
    s.kickedListeners.add(this, [this](const QString &channel, const QString &reason) {
        leaveUnusableChannel(channel);
        Q_EMIT conversationsChanged();
        Q_EMIT kicked(channel, reason);
    });
    s.ownNickListeners.add(this, [this](const QString &nick) {
        ownNick.set(nick);
        Q_EMIT notice(QStringLiteral("Nick cambiado a ") + nick, 2000, ChatNoticeKind::success);
    });
    s.inviteListeners.add(this, [this](const QString &nick, const QString &channel) {
        if (m_app.privacySettings().isBlocked(nick)) {
            TLOG(QStringLiteral("🚫 [CHAT] Invitación de %1 (bloqueado) ignorada").arg(nick));
            return;
        }
        TLOG(QStringLiteral("📨 [CHAT] Invitación recibida de %1 para %2").arg(nick, channel));
        Q_EMIT invited(nick, channel);
    });
    s.operUpListeners.add(this, [this] {
        Q_EMIT notice(QStringLiteral("Te has identificado como operador IRC exitosamente"), 5000,
                      ChatNoticeKind::warning);
    });
    s.typingListeners.add(this, [this](const QString &chat, const QString &nick, bool active) {
        m_app.typingByTarget().nickTyping(chat, nick, active);
    });
    s.connectedListeners.add(this, [this] { ownNick.set(irc().nick()); });
    // The list depends on the connection: once the link is down, conversationNames also adds the
    // channels to be rejoined.
    s.disconnectedListeners.add(this, [this] { Q_EMIT conversationsChanged(); });
}

bool ChatScreenState::openIsChannel() const
{
    const auto t = currentTarget.value();
    return t && t->startsWith(u'#');
}

// The form to use for comparing: currentTarget may hold the name as the caller spelled it, whereas
// this is trimmed and lower-cased. Since no open conversation gives "", callers that compare with
// it refuse or never pass an empty name.
QString ChatScreenState::openKey() const
{
    const auto t = currentTarget.value();
    return t ? t->trimmed().toLower() : QString();
}

QStringList ChatScreenState::conversationNames() const
{
    QStringList out;
    const auto &map = m_app.irc().channels();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only private names are filtered; a channel is listed even if the hidden set held its
        // name.
        if (!it.key().startsWith(u'#') && m_hiddenPrivates.contains(it.key().toLower()))
            continue;
        out.append(it.key());
    }
    // While the link is down, what will be rejoined stays listed even when the chat map no
    // longer holds it.
    if (!m_app.irc().isConnected()) {
        for (const QString &c : m_app.irc().restoreChannels()) {
            if (!map.contains(c))
                out.append(c);
        }
    }
    return out;
}

void ChatScreenState::hideBlockedPrivate(const QString &nick)
{
    const QString key = nick.toLower();
    // Hiding the open conversation would take the row the user is reading out of the list.
    if (key.isEmpty() || key.startsWith(u'#') || openKey() == key)
        return;
    if (!m_hiddenPrivates.contains(key)) {
        m_hiddenPrivates.insert(key);
        Q_EMIT conversationsChanged();
    }
}

void ChatScreenState::noteActivity(const QString &target)
{
    // remove returns true only if the nick was hidden, so ordinary messages cause no signal.
    if (m_hiddenPrivates.remove(target.toLower()))
        Q_EMIT conversationsChanged();
}

QString ChatScreenState::initialTarget() const
{
    const auto current = m_app.irc().currentChannel();
    if (current && !current->trimmed().isEmpty())
        return *current;
    return m_app.irc().network().defaultChannel;
}

void ChatScreenState::openInitialTarget()
{
    if (m_initialChannelOpened)
        return;
    // Set before opening, so that a call made in reaction to the signals below does not open it a
    // second time.
    m_initialChannelOpened = true;
    const QString target = initialTarget();
    if (target.startsWith(u'#'))
        openChannel(target);
    else
        openPrivateChat(target);
}

// For ":##Sala " the trim gives ":##Sala", the colon goes, "##Sala" loses one "#" per turn until a
// single one is left, and the result is "#sala". A name made only of "#" signs ends as "#", which
// openChannel refuses.
QString ChatScreenState::normalizeOpenName(const QString &name)
{
    QString n = name.trimmed();
    if (n.startsWith(u':'))
        n = n.mid(1).trimmed();
    while (n.startsWith(QLatin1String("##")))
        n = n.mid(1);
    if (n.isEmpty())
        return {};
    if (!n.startsWith(u'#'))
        n.prepend(u'#');
    return n.toLower();
}

// The service is told first, so a watcher of currentTarget that asks it for the current channel
// finds the same name.
void ChatScreenState::setCurrent(const std::optional<QString> &name)
{
    irc().setCurrentChannel(name);
    currentTarget.set(name);
}

void ChatScreenState::openChannel(const QString &name, const std::optional<QString> &key)
{
    if (name.trimmed().isEmpty())
        return;
    const QString ch = normalizeOpenName(name);
    if (ch.isEmpty() || ch == QLatin1String("#"))
        return;
    IRCService &s = irc();
    if (s.isJoined(IRCService::normalizeChannel(ch))) {
        // Already joined (a bouncer keeps us in it): only selected, and now read; a key given
        // now is not used.
        setCurrent(ch);
        recents.add(ch);
        m_app.unseenCounts().clear(ch);
        return;
    }
    // Reached only when the channel is not joined: an entry the service still holds for it is
    // removed locally before the new JOIN.
    if (s.chat(ch))
        s.leaveChannelLocally(ch);
    s.joinChannel(ch, key);
    setCurrent(ch);
    recents.add(ch);
    m_app.unseenCounts().clear(ch);
    preloadStoredLines(ch);
    Q_EMIT conversationsChanged();
}

void ChatScreenState::preloadStoredLines(const QString &channel)
{
    const QString key = channel.toLower();
    // Lines are read once per channel; an entry, even an empty one, stops further reads until
    // closeAllPrivates or a new object drops it.
    if (m_localLines.contains(key))
        return;
    const QString host = irc().currentHost().isEmpty() ? irc().savedHost() : irc().currentHost();
    // Without a host there is no history to look up. No entry is made, so a later opening tries
    // again.
    if (host.isEmpty())
        return;
    QPointer<ChatScreenState> self(this);
    // The lambda captures nothing on purpose: its parameters are copied into the coroutine's
    // frame, while captures would live in the lambda object, which is gone when this function
    // returns and the read may still be running.
    auto load = [](QPointer<ChatScreenState> self, QString host, QString key) -> QCoro::Task<> {
        QList<ChatMessage> lines;
        try {
            QCoro::Task<QList<ChatMessage>> t =
                self->m_app.history().loadMessages(host, key, kPreloadedLines);
            lines = co_await std::move(t);
        } catch (const std::exception &e) {
            TLOG(QStringLiteral("⚠️ [ChatScreen] No se pudo leer el historial de %1: %2")
                     .arg(key, QString::fromUtf8(e.what())));
        }
        // The state may have been destroyed during the wait, which makes the QPointer null, or
        // another read for the same key may have finished first; its lines are then kept.
        if (!self || self->m_localLines.contains(key))
            co_return;
        sortByTime(lines);
        self->m_localLines.insert(key, lines);
        Q_EMIT self->localLinesChanged.changed();
    };
    StartUp::runDetached(load(self, host, key), QStringLiteral("ChatScreen"));
}

// The lower-cased name is used for the selection, the recents and the unseen count, while the
// service gets the nick as given. The nick leaves the hidden set before conversationsChanged, so
// listeners that rebuild the list find it there.
void ChatScreenState::openPrivateChat(const QString &nick)
{
    const QString name = nick.trimmed().toLower();
    if (name.isEmpty())
        return;
    irc().ensurePrivateChat(nick);
    m_hiddenPrivates.remove(name);
    setCurrent(name);
    recents.add(name);
    // Opened from anywhere (the member list, a profile, /query), its lines are now read.
    m_app.unseenCounts().clear(name);
    Q_EMIT conversationsChanged();
}

void ChatScreenState::showConversation(const QString &name)
{
    if (name.trimmed().isEmpty()) {
        setCurrent(std::nullopt);
        return;
    }
    if (!name.startsWith(u'#')) {
        openPrivateChat(name);
        return;
    }
    // The composer's JOIN is already on its way: only select it, never a second JOIN.
    if (irc().chat(name)) {
        setCurrent(name);
        recents.add(name);
        m_app.unseenCounts().clear(name);
        return;
    }
    openChannel(name);
}

void ChatScreenState::selectConversation(const QString &name)
{
    if (name.startsWith(u'#')) {
        openChannel(name);
    } else {
        setCurrent(name);
        recents.add(name);
    }
    m_app.unseenCounts().clear(name);
}

// An empty `closed` matches no conversation, so none is skipped; closeAllPrivates uses this to get
// the first channel.
std::optional<QString> ChatScreenState::nextConversationAfter(const QString &closed,
                                                              bool channelsOnly) const
{
    const QString c = closed.toLower();
    for (const QString &n : conversationNames()) {
        if (n.toLower() == c)
            continue;
        if (channelsOnly && !n.startsWith(u'#'))
            continue;
        return n;
    }
    return std::nullopt;
}

void ChatScreenState::closeConversation(const QString &name)
{
    if (name.isEmpty())
        return;
    const QString key = name.toLower();
    if (name.startsWith(u'#')) {
        irc().partChannel(name);
    } else {
        // The service may keep the chat in its map, so hiding it is what removes the row.
        m_hiddenPrivates.insert(key);
        irc().closePrivateChat(key);
    }
    recents.exclude(key);
    m_app.unseenCounts().clear(key);
    // The closed name is passed to be skipped, because the service may still list a channel just
    // after the PART.
    if (openKey() == key)
        setCurrent(nextConversationAfter(key, false));
    Q_EMIT conversationsChanged();
}

void ChatScreenState::closeAllChannels()
{
    IRCService &s = irc();
    const QString defaultChannel = IRCService::normalizeChannel(s.network().defaultChannel);
    // A copy taken before the loop, as parting can change the service's map.
    const QStringList names = conversationNames();
    for (const QString &n : names) {
        if (!n.startsWith(u'#'))
            continue;
        // The network's own channel stays: it is never left in bulk.
        if (IRCService::normalizeChannel(n) == defaultChannel)
            continue;
        s.partChannel(n);
        recents.exclude(n);
        m_app.unseenCounts().clear(n);
    }
    if (openIsChannel()) {
        const QString open = openKey();
        bool stillThere = false;
        for (const QString &n : conversationNames())
            stillThere = stillThere || n.toLower() == open;
        // If the open channel was closed, the first private conversation takes its place, or none;
        // the network's default channel, when open, stays selected.
        if (!stillThere) {
            std::optional<QString> next;
            for (const QString &n : conversationNames()) {
                if (!n.startsWith(u'#')) {
                    next = n;
                    break;
                }
            }
            setCurrent(next);
        }
    }
    Q_EMIT conversationsChanged();
    Q_EMIT notice(QStringLiteral("Todos los canales cerrados"), 4000, ChatNoticeKind::plain);
}

// contactNicks must hold lower-cased nicks, since recents are lower-cased before the lookup;
// contacts keep their place in the recents.
void ChatScreenState::closeAllPrivates(bool deleteStoredHistory, const QSet<QString> &contactNicks)
{
    QStringList closed;
    for (const QString &n : conversationNames()) {
        if (n.startsWith(u'#'))
            continue;
        closed.append(n);
        m_hiddenPrivates.insert(n.toLower());
        irc().closePrivateChat(n);
    }
    if (deleteStoredHistory) {
        MessagesNotifier &messages = m_app.messages();
        QList<ChatMessage> kept;
        for (const ChatMessage &m : messages.messages()) {
            if (m.channel.startsWith(u'#'))
                kept.append(m);
        }
        // The private messages leave memory before saveHistory, so that they are not written out
        // again.
        messages.setMessages(kept);
        messages.saveHistory();
        const QString host =
            irc().currentHost().isEmpty() ? irc().savedHost() : irc().currentHost();
        if (!host.isEmpty()) {
            StartUp::runDetached(m_app.history().deletePrivateHistories(host),
                                 QStringLiteral("ChatScreen"));
        }
        for (const QString &n : closed)
            m_localLines.remove(n.toLower());
    }
    for (const QString &n : closed)
        m_app.unseenCounts().clear(n);
    for (const QString &r : recents.value()) {
        if (r.startsWith(u'#') || contactNicks.contains(r.toLower()))
            continue;
        recents.exclude(r);
    }
    if (currentTarget.value() && !openIsChannel())
        setCurrent(nextConversationAfter(QString(), true));
    Q_EMIT conversationsChanged();
    Q_EMIT notice(QStringLiteral("Todos los mensajes privados cerrados"), 4000,
                  ChatNoticeKind::plain);
}

// Does nothing unless the channel is the open one. If no other channel is joined, the selection
// stays where it is.
void ChatScreenState::leaveUnusableChannel(const QString &channel)
{
    const QString c = channel.toLower();
    if (openKey() != c)
        return;
    IRCService &s = irc();
    const auto &map = s.channels();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString &n = it.key();
        if (n.startsWith(u'#') && n.toLower() != c && s.isJoined(n)) {
            setCurrent(n);
            return;
        }
    }
}

void ChatScreenState::closeNickServiceChat()
{
    const QString nick = irc().network().nickServNick.toLower();
    // Hidden first, so conversationNames below no longer offers this chat as the next one.
    m_hiddenPrivates.insert(nick);
    irc().closePrivateChat(nick);
    m_app.unseenCounts().clear(nick);
    recents.exclude(nick);
    if (openKey() == nick) {
        const QStringList names = conversationNames();
        setCurrent(names.isEmpty() ? std::nullopt : std::optional<QString>(names.first()));
    }
    Q_EMIT conversationsChanged();
}

// After a toggle the name is in exactly one of the two sets. Remembering removals lets
// loadStoredLists drop a favourite that replaced preferences bring back.
void ChatScreenState::toggleFavourite(const QString &name)
{
    const QString n = name.toLower();
    QSet<QString> next = favourites.value();
    if (next.remove(n)) {
        m_favouritesExcluded.insert(n);
    } else {
        next.insert(n);
        m_favouritesExcluded.remove(n);
    }
    favourites.set(next);
    saveSet(kFavouritesKey, next);
    saveSet(kFavouritesExcludedKey, m_favouritesExcluded);
}

void ChatScreenState::setArchived(const QString &name, bool on)
{
    QSet<QString> next = archived.value();
    if (on)
        next.insert(name.toLower());
    else
        next.remove(name.toLower());
    archived.set(next);
    saveSet(kArchivedKey, next);
}

// The dragged name lands just before the target: with #a, #b, #c, dropping #c on #a gives #c, #a,
// #b, and dropping #a on #c gives #b, #a, #c. The index is looked up after the dragged name is
// taken out, so it needs no correction.
void ChatScreenState::dropInSection(const QStringList &sectionNames, const QString &dragged,
                                    const QString &target)
{
    QStringList list;
    for (const QString &n : sectionNames)
        list.append(n.toLower());
    const QString d = dragged.toLower();
    list.removeAll(d);
    const qsizetype at = list.indexOf(target.toLower());
    if (at < 0)
        list.append(d);
    else
        list.insert(at, d);
    // The order is shared by all sections: names outside this one follow it in their earlier
    // relative order rather than being lost.
    for (const QString &old : sidebarOrder.value()) {
        if (!list.contains(old))
            list.append(old);
    }
    sidebarOrder.set(list);
    m_app.preferences().setStringList(QLatin1String(kSidebarOrderKey), list);
}

void ChatScreenState::clearFavourites()
{
    m_app.preferences().remove(QLatin1String(kFavouritesKey));
    m_app.preferences().remove(QLatin1String(kFavouritesExcludedKey));
    // Cleared along with the stored key; otherwise the next toggle would save the old removals
    // again.
    m_favouritesExcluded.clear();
    favourites.set({});
}
