/*
 * Handles two kinds of icons: the set shown per role, changed by copying, and the user's own icons
 * per nick, kept in a map and stored as JSON. The notifier loads its map at construction and when
 * the store is replaced; edits change a copy, which is then stored and announced. Helpers tell
 * image addresses from other icons, build addresses from typed codes and resolve app resources.
 */
#include "role_icons.h"

#include "base/log.h"
#include "models/web_address.h"
#include "state/app/preference_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace RoleIcons {

RoleBadges copyWith(const RoleBadges &set, Role role, const QString &icon)
{
    RoleBadges next = set;
    switch (role) {
    case Role::owner:
        next.owner = icon;
        break;
    case Role::op:
        next.op = icon;
        break;
    case Role::halfOp:
        next.halfOp = icon;
        break;
    case Role::voice:
        next.voice = icon;
        break;
    case Role::member:
        next.member = icon;
        break;
    case Role::robot:
        next.robot = icon;
        break;
    }
    // The role enum has no admin value, so no choice can set this field.
    next.admin = RoleBadges().admin;
    return next;
}

bool isImageAddress(const QString &icon)
{
    return icon.startsWith(QLatin1String("http://")) || icon.startsWith(QLatin1String("https://"));
}

const QList<Choice> &joyPixelsChoices()
{
    static const QList<Choice> choices{
        {QStringLiteral("Corona"), QStringLiteral("1f451")},
        {QStringLiteral("Estrella"), QStringLiteral("2b50")},
        {QStringLiteral("Micrófono"), QStringLiteral("1f3a4")},
        {QStringLiteral("Persona"), QStringLiteral("1f464")},
        {QStringLiteral("Robot"), QStringLiteral("1f916")},
        {QStringLiteral("Escudo"), QStringLiteral("1f6e1")},
        {QStringLiteral("Medalla"), QStringLiteral("1f3c5")},
        {QStringLiteral("Trofeo"), QStringLiteral("1f3c6")},
        {QStringLiteral("Llave"), QStringLiteral("1f511")},
        {QStringLiteral("Candado"), QStringLiteral("1f512")},
        {QStringLiteral("Faro"), QStringLiteral("1f6a8")},
        {QStringLiteral("Bandera"), QStringLiteral("1f3f4")},
    };
    return choices;
}

std::optional<QString> joyPixelsAddress(const QString &base, const QString &typedCode)
{
    // Typed " U+1F468 200D " becomes "u+1f468 200d", then "1f468 200d", then "1f468-200d".
    // Lower-casing has to come before the removal, which looks for a small "u+".
    QString code = typedCode.trimmed().toLower();
    code.remove(QStringLiteral("u+"));
    code.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral("-"));
    // Requires groups of hex digits joined by single dashes, so "1f468--200d" and "-1f468" are
    // refused.
    static const QRegularExpression valid(QStringLiteral("^[0-9a-f]+(-[0-9a-f]+)*$"));
    if (code.isEmpty() || !valid.match(code).hasMatch())
        return std::nullopt;
    return webAddress(base, u"/joypixels/assets/9.0/png/unicode/64/") + code +
           QStringLiteral(".png");
}

} // namespace RoleIcons

CustomIconNotifier::CustomIconNotifier(PreferenceStore &preferences, QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    load();
    connect(&preferences, &PreferenceStore::replaced, this, [this] {
        // Cleared first because loading leaves the map alone when the key is absent or the text
        // unreadable; the icons of the replaced store would otherwise remain. Loading does not
        // signal, hence the emit after it.
        m_icons.clear();
        load();
        Q_EMIT changed();
    });
}

void CustomIconNotifier::load()
{
    const QString key = QLatin1String(kKey);
    if (!m_preferences.contains(key))
        return;
    const QString text = m_preferences.getString(key);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (!doc.isObject()) {
        TLOG(QStringLiteral("⚠️ [CustomIcons] Iconos guardados ilegibles; se apartan"));
        // The text is copied aside and also stays under the main key until an edit overwrites it.
        m_preferences.setString(key + QStringLiteral("_damaged"), text);
        return;
    }
    const QJsonObject object = doc.object();
    QMap<QString, QString> icons;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString() || it.value().toString().isEmpty() || it.key().isEmpty()) {
            TLOG(QStringLiteral("⚠️ [CustomIcons] Icono no válido omitido: %1").arg(it.key()));
            continue;
        }
        // Stored keys that differ only in case fall together here, and the one read last wins.
        icons.insert(it.key().toLower(), it.value().toString());
    }
    m_icons = icons;
}

std::optional<QString> CustomIconNotifier::iconFor(const QString &nick) const
{
    // The nick gets the same trimming and lower-casing as when an icon is set, so " Ana " finds
    // the entry "ana".
    const auto it = m_icons.constFind(nick.trimmed().toLower());
    if (it == m_icons.constEnd())
        return std::nullopt;
    return *it;
}

void CustomIconNotifier::publish(QMap<QString, QString> next)
{
    m_icons = std::move(next);
    QJsonObject object;
    for (auto it = m_icons.cbegin(); it != m_icons.cend(); ++it)
        object.insert(it.key(), it.value());
    // The whole map is written on each change, and before the signal, so listeners find the store
    // and the map already updated.
    m_preferences.setString(QLatin1String(kKey), QString::fromUtf8(QJsonDocument(object).toJson(
                                                     QJsonDocument::Compact)));
    Q_EMIT changed();
}

void CustomIconNotifier::setIcon(const QString &nick, const QString &icon)
{
    const QString key = nick.trimmed().toLower();
    // An empty icon does not remove the entry; the call is ignored and the existing icon stays.
    if (key.isEmpty() || icon.isEmpty())
        return;
    QMap<QString, QString> next = m_icons;
    next.insert(key, icon);
    publish(std::move(next));
}

void CustomIconNotifier::removeIcon(const QString &nick)
{
    QMap<QString, QString> next = m_icons;
    // An unknown nick causes neither a write nor a signal.
    if (next.remove(nick.trimmed().toLower()) == 0)
        return;
    publish(std::move(next));
}

std::optional<QString> CustomIconNotifier::assetPath(const QString &icon)
{
    if (!icon.startsWith(QLatin1String("asset:")))
        return std::nullopt;
    // Six is the length of "asset:". The tests below look at the text alone, so "a..b.png" is
    // refused for its two dots just as "a/../b.png" is.
    const QString path = icon.mid(6);
    // Only the app's own resources: no absolute path, no way up, no scheme.
    if (path.isEmpty() || path.startsWith(u'/') || path.startsWith(u':') ||
        path.contains(QLatin1String("..")) || path.contains(u'\\') || path.contains(u':'))
        return std::nullopt;
    return QStringLiteral(":/") + path;
}
