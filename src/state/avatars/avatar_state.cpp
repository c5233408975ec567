/*
 * Creates the avatar and nick-style holders and wires them to each other and to the IRC service.
 * Metadata addresses, hub changes and new style hashes flow towards the picture store, either
 * directly or through the version notifier, while nicks without an avatar flow from it to the
 * default uploader. The constructor does nearly all the wiring; afterwards the object mostly
 * reacts to signals and listeners. The own GIF takes a path of its own: showOwnGif() decodes it
 * and gives it to the store under the current nick.
 */
#include "state/avatars/avatar_state.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/avatars/avatar_hub_check.h"
#include "state/avatars/avatar_lookup_cache.h"
#include "state/avatars/avatar_image_decoder.h"
#include "state/avatars/avatar_pictures.h"
#include "state/avatars/avatar_upload.h"
#include "state/avatars/avatar_version_notifier.h"
#include "state/avatars/channel_whois_sweep.h"
#include "state/avatars/default_avatar_uploader.h"
#include "state/avatars/icon_pictures.h"
#include "state/avatars/metadata_notifier.h"
#include "state/avatars/nick_style_notifier.h"
#include "state/chat/messages_notifier.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"

#include <QPointer>
#include <QSet>
#include <qcoro/qcorotask.h>

// The look-up cache is made first because the picture store, the uploader, the style notifier and
// the icons borrow it or its network manager. Members are destroyed in reverse order of
// declaration, so the borrowers go before it; keep that order in the header.
AvatarState::AvatarState(AppState &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_lookups(std::make_unique<AvatarLookupCache>(app.irc().network()))
    , m_versions(std::make_unique<AvatarVersionNotifier>())
    , m_pictures(std::make_unique<AvatarPictureStore>(*m_lookups, m_versions.get()))
    , m_defaultUploads(std::make_unique<DefaultAvatarUploader>(*m_lookups))
    , m_metadata(std::make_unique<MetadataNotifier>(app.irc()))
    , m_styles(std::make_unique<NickStyleNotifier>(app.irc(), m_lookups->network()))
    , m_whoisSweep(std::make_unique<ChannelWhoisSweep>(app.irc()))
    , m_ownGif(std::make_unique<GlobalGifAvatarNotifier>(app.preferences()))
    , m_icons(std::make_unique<IconPictureStore>(m_lookups->network()))
{
    IRCService &irc = app.irc();
    m_pictures->setRobotCheck([&irc](const QString &nick) { return irc.isBot(nick, std::nullopt); });
    m_pictures->setNoAvatarHandler(
        [this](const QString &nick) { m_defaultUploads->ensure(nick); });

    // Another user's METADATA "avatar" is tried before the proxy.
    for (auto it = m_metadata->value().cbegin(); it != m_metadata->value().cend(); ++it) {
        // Values already held at this point are passed on by hand, since the connection below only
        // hears of later changes.
        const QString avatar = it->value(QStringLiteral("avatar"));
        if (!avatar.isEmpty())
            m_pictures->setMetadataAvatar(it.key(), avatar);
    }
    connect(m_metadata.get(), &MetadataNotifier::keyChanged, this,
            [this](const QString &nick, const QString &key) {
                // A value that is gone arrives as an empty string, which makes setMetadataAvatar()
                // forget the address and load the picture another way.
                if (key == u"avatar")
                    m_pictures->setMetadataAvatar(
                        nick, m_metadata->valueOf(nick, key).value_or(QString()));
            });
    // A changed hub version for a nick: its views reload.
    irc.avatarChangedListeners.add(this, [this](const QString &nick) { m_versions->bump(nick); });
    // The hook is stored in the service and the check finishes later, so both lambdas go through a
    // guarded pointer that turns null when this object is destroyed.
    QPointer<AvatarState> self(this);
    irc.avatarCheck = [self](IRCService &service) {
        // One hub check at a time: a call during a running check is dropped, not queued, and the
        // flag falls when the task ends.
        if (!self || self->m_hubCheckRunning)
            return;
        self->m_hubCheckRunning = true;
        QCoro::connect(AvatarHubCheck::check(service, self->m_lookups->network()), self.data(),
                       [self] {
                           if (self)
                               self->m_hubCheckRunning = false;
                       });
    };

    m_styles->setOwnStyleSource([&app] {
        const NotificationSettings &s = app.notificationSettings().value();
        NickStyleApi::OwnStyle style;
        style.aura = s.nickAura.isEmpty() ? QStringLiteral("none") : s.nickAura;
        // Going through quint32 removes any sign, so a 32-bit -1 becomes 4294967295 and not a
        // negative number.
        if (s.nickColor)
            style.color = qint64(quint32(*s.nickColor));
        if (!s.gender.isEmpty())
            style.gender = s.gender;
        style.presence = s.presenceStatus;
        return style;
    });
    m_styles->setPresenceHiddenSource([&app] { return app.privacySettings().hidePresence(); });
    // Gathers at most 100 distinct lower-cased nicks: first the authors of the latest messages,
    // then members of the current channel while there is room.
    m_styles->setRefreshSource([&app] {
        QStringList nicks;
        QSet<QString> seen;
        const QList<ChatMessage> &messages = app.messages().messages();
        // With 250 messages the loop starts at 150; with 40 the difference is negative and max()
        // makes it start at 0.
        for (qsizetype i = std::max<qsizetype>(0, messages.size() - 100); i < messages.size(); ++i) {
            const QString lower = messages[i].nick.toLower();
            if (!lower.isEmpty() && !seen.contains(lower)) {
                seen.insert(lower);
                nicks.append(lower);
            }
        }
        if (const auto current = app.irc().currentChannel()) {
            const ChatChannel *chat = app.irc().chat(*current);
            // The channel is tried as spelt first, then in lower case.
            if (!chat)
                chat = app.irc().chat(current->toLower());
            if (chat) {
                for (const QString &member : chat->users) {
                    if (nicks.size() >= 100)
                        break;
                    const QString lower = member.toLower();
                    if (!seen.contains(lower)) {
                        seen.insert(lower);
                        nicks.append(lower);
                    }
                }
            }
        }
        return nicks.mid(0, 100);
    });
    connect(m_styles.get(), &NickStyleNotifier::changed, this, &AvatarState::followStyleHashes);

    // The own GIF shows at once; one kept only here goes up after each login, also the login
    // that came before this state was first needed (the first one of a run).
    connect(m_ownGif.get(), &StateNotifier::changed, this, &AvatarState::showOwnGif);
    // The own picture is tied to a nick, so a nick change must hand it over under the new one.
    irc.ownNickListeners.add(this, [this](const QString &) { showOwnGif(); });
    irc.connectedListeners.add(this, [this] {
        m_ownGif->reuploadAfterLogin(m_lookups->network(), m_lookups->endpoints(),
                                     m_app.irc().nick());
    });
    if (irc.isConnected())
        m_ownGif->reuploadAfterLogin(m_lookups->network(), m_lookups->endpoints(), irc.nick());
    showOwnGif();
}

void AvatarState::showOwnGif()
{
    const QByteArray bytes = m_ownGif->gifBytes();
    const QString own = m_app.irc().nick();
    if (bytes.isEmpty()) {
        m_pictures->setOwnPicture(own, {});
        return;
    }
    // The nick and bytes are captured now, so the result is filed under the nick that was in use
    // when decoding began. If decoding fails, a null image is passed, and setOwnPicture() then
    // drops the bytes as well.
    AvatarImages::decodeSquareAsync(bytes, 96, this, [this, own, bytes](std::optional<QImage> image) {
        m_pictures->setOwnPicture(own, image.value_or(QImage()), bytes);
    });
}

AvatarState::~AvatarState()
{
    // Cleared while the members still exist, so the service keeps no hook to a state that is
    // going.
    m_app.irc().avatarCheck = nullptr;
}

void AvatarState::followStyleHashes()
{
    // A new avatar hash in a nick's style means a new picture: its views reload.
    for (auto it = m_styles->value().cbegin(); it != m_styles->value().cend(); ++it) {
        // A style without a hash says nothing about the picture, so the last one seen is kept for
        // the next comparison.
        if (!it->avatarHash || it->avatarHash->isEmpty())
            continue;
        const auto seen = m_seenHashes.constFind(it.key());
        // The first hash of a nick is only recorded, because there is nothing older to compare it
        // with. Once 5000 nicks are held, new ones are not added, but those already known are
        // still compared.
        if (seen == m_seenHashes.constEnd()) {
            if (m_seenHashes.size() < 5000)
                m_seenHashes.insert(it.key(), *it->avatarHash);
            continue;
        }
        if (*seen != *it->avatarHash) {
            // The new hash is stored before the bump, so the same hash in the next change signal
            // does not reload the picture again.
            m_seenHashes.insert(it.key(), *it->avatarHash);
            m_versions->bump(it.key());
        }
    }
}

bool AvatarState::removeOwnAvatar(const QString &nick)
{
    // The result only tells whether a nick was given; the own GIF is cleared in either case.
    const bool removed = !nick.isEmpty();
    if (removed) {
        // The stored look-ups go before the bump, so that views reloading because of it do not get
        // the remembered address.
        m_lookups->invalidate(nick);
        TLOG(QStringLiteral("🗑️ Avatar eliminado para \"%1\" (stub)").arg(nick));
    }
    m_ownGif->clear();
    m_versions->bump(nick);
    return removed;
}
