/*
 * Holds one background address per channel, saves the map as JSON in the preferences and decides
 * which address may be drawn. Stored entries are loaded first and the built-in ones laid over
 * them, at construction and again whenever the preferences are replaced. Edits change the map and
 * save it at once. Drawing goes through backgroundAddressFor, which filters addresses that are not
 * allowed or have failed.
 */
#include "state/channel/channel_backgrounds.h"

#include "models/web_address.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

ChannelBackgroundsNotifier &channelBackgrounds(AppState &app)
{
    // The notifier has no meta-object of its own: findChild would take any other notifier of
    // the app for it.
    for (QObject *child : app.children()) {
        if (auto *n = dynamic_cast<ChannelBackgroundsNotifier *>(child))
            return *n;
    }
    // Made on the first call as a child of the app, so later calls find it in the loop above and
    // the app deletes it.
    return *new ChannelBackgroundsNotifier(app.preferences(), app.irc().network(), &app);
}

QString backgroundAddressShown(const QString &address)
{
    // An address of 50 characters is shown whole; one of 51 becomes its first 50 and three dots.
    return address.size() > 50 ? address.left(50) + QStringLiteral("...") : address;
}

ChannelBackgroundsNotifier::ChannelBackgroundsNotifier(PreferenceStore &preferences,
                                                       NetworkConfig network, QObject *parent)
    : ValueNotifier<QMap<QString, QString>>({}, parent)
    , m_preferences(preferences)
    , m_network(std::move(network))
{
    // The order matters: loadStored replaces the whole map and would wipe built-ins applied before
    // it.
    loadStored();
    applyBuiltIns();
    // The map is emptied first because loadStored leaves it alone when the stored text is empty or
    // damaged; the old entries would then survive the replacement.
    connect(&preferences, &PreferenceStore::replaced, this, [this] {
        set({});
        loadStored();
        applyBuiltIns();
    });
}

QMap<QString, QString> ChannelBackgroundsNotifier::builtIns() const
{
    return {{QStringLiteral("#vexariaradio"),
             webAddress(m_network.webChatBaseUrl, QStringLiteral("/branding/vexaria_mug.png"))},
            {QStringLiteral("#parlanet"), webAddress(m_network.avatarHostBase, mascotPath())}};
}

void ChannelBackgroundsNotifier::loadStored()
{
    const QString text = m_preferences.getString(QString::fromLatin1(kKey));
    if (text.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return;
    // Filled aside and set once at the end, so a bad value halfway through does not leave half a
    // map. Keys that differ only in case fall together, the later one winning.
    QMap<QString, QString> map;
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (!it.value().isString())
            return; // a damaged value leaves the state as it was
        map.insert(it.key().toLower(), it.value().toString());
    }
    set(map);
}

void ChannelBackgroundsNotifier::applyBuiltIns()
{
    QMap<QString, QString> map = value();
    bool changed = false;
    const QMap<QString, QString> defaults = builtIns();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        // Any other address for a built-in channel is overwritten here, so a user's choice for one
        // lasts until the next load.
        if (map.value(it.key()) != it.value()) {
            map.insert(it.key(), it.value());
            changed = true;
        }
    }
    if (!changed)
        return;
    set(map);
    save();
}

void ChannelBackgroundsNotifier::setBackground(const QString &channel,
                                               const std::optional<QString> &address)
{
    QMap<QString, QString> map = value();
    // No address and a blank one both end as an empty string, which removes the entry.
    const QString a = address ? address->trimmed() : QString();
    if (a.isEmpty())
        map.remove(channel.toLower());
    else
        map.insert(channel.toLower(), a);
    set(map);
    save();
}

void ChannelBackgroundsNotifier::save()
{
    // Writes the current value, so callers set the new map before they save.
    QJsonObject obj;
    for (auto it = value().cbegin(); it != value().cend(); ++it)
        obj.insert(it.key(), it.value());
    m_preferences.setString(QString::fromLatin1(kKey),
                            QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}

bool isAllowedBackgroundAddress(const QString &address)
{
    // Tested before the URL rules, since a data address has no host and would fail them.
    if (address.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive))
        return true;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

std::optional<QString> backgroundAddressFor(const QMap<QString, QString> &backgrounds,
                                            const QString &channel, bool lightTheme,
                                            const QSet<QString> &failed,
                                            const NetworkConfig &network)
{
    const auto it = backgrounds.constFind(channel.toLower());
    if (it == backgrounds.cend())
        return std::nullopt;
    QString address = *it;
    const QString mascot =
        webAddress(network.avatarHostBase, ChannelBackgroundsNotifier::mascotPath());
    if (lightTheme && address == mascot)
        address = webAddress(network.avatarHostBase, ChannelBackgroundsNotifier::lightMascotPath());
    // Tested after the mascot swap, so `failed` must hold the light address for the light image to
    // be held back.
    if (!isAllowedBackgroundAddress(address) || failed.contains(address))
        return std::nullopt;
    return address;
}
