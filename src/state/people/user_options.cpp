/*
 * Supplies the texts for acting on another user: the built-in actions, the user's own actions read
 * from JSON, the notice after sending one, and the entries of the user menu. Built-in actions
 * carry a key and custom ones an empty key; the notice chooses its wording by that difference.
 * Apart from the constant action table, nothing is kept between calls.
 */
#include "user_options.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace UserOptions {

const QList<Action> &builtInActions()
{
    // Built once on first use and returned by reference, so callers share one table. The key
    // "poke" is also tested by the notice below; renaming it here alone would change that wording.
    static const QList<Action> table{
        {QStringLiteral("kiss"), QStringLiteral("💋"), QStringLiteral("Te ha dado un beso")},
        {QStringLiteral("poke"), QStringLiteral("👊"), QStringLiteral("Te ha dado un zumbido")},
        {QStringLiteral("slap"), QStringLiteral("🤚"), QStringLiteral("Te ha dado una bofetada")},
        {QStringLiteral("hug"), QStringLiteral("🤗"), QStringLiteral("Te ha dado un abrazo")},
        {QStringLiteral("highfive"), QStringLiteral("🤝"),
         QStringLiteral("Te ha dado un high five")},
        {QStringLiteral("wave"), QStringLiteral("👋"), QStringLiteral("Te ha saludado")},
        {QStringLiteral("coffee"), QStringLiteral("☕"), QStringLiteral("Te ha dado un café")},
        {QStringLiteral("beer"), QStringLiteral("🍺"), QStringLiteral("Te ha invitado una cerveza")},
        {QStringLiteral("spray"), QStringLiteral("💦"), QStringLiteral("Te ha rociado con agua")},
        {QStringLiteral("fire"), QStringLiteral("🔥"), QStringLiteral("Te ha lanzado fuego")},
    };
    return table;
}

QList<Action> customActions(const QString &json)
{
    QList<Action> out;
    // Text that does not parse gives a document whose array is empty, so the result is an empty
    // list and not an error. An item that is no object reads as an empty one and is skipped for
    // its missing emoji.
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QString emoji = o.value(QStringLiteral("emoji")).toString().trimmed();
        // Trimming precedes the line-break test, so "Hola\n" is kept as "Hola" while "Ho\nla" is
        // dropped.
        const QString label = o.value(QStringLiteral("label")).toString().trimmed();
        // An action is one line of text: no line breaks from a damaged store.
        if (emoji.isEmpty() || label.isEmpty() || emoji.contains(u'\n') || emoji.contains(u'\r') ||
            label.contains(u'\n') || label.contains(u'\r'))
            continue;
        // The empty key marks the action as custom, and the label goes where the built-in ones
        // hold their phrase.
        out.append({QString(), emoji, label});
    }
    return out;
}

QString sentNotice(const Action &action, const QString &nick)
{
    // The buzz reads as the member list's buzz does, not by its wire key.
    if (action.key == QLatin1String("poke"))
        return QStringLiteral("Zumbido enviado a ") + nick;
    // One call fills the three places in a single pass, so a "%3" inside a nick stays as typed;
    // chained calls would replace it. A kiss for Ana reads "kiss enviado a Ana 💋", while a custom
    // "Baile" shows its title in place of the key.
    return QStringLiteral("%1 enviado a %2 %3")
        .arg(action.key.isEmpty() ? action.title : action.key, nick, action.emoji);
}

QList<Entry> entries(bool inChannel)
{
    QList<Entry> out{
        {QStringLiteral("private"), QStringLiteral("Mensaje privado"),
         QStringLiteral("Abrir conversación privada"), QStringLiteral("💬"), QString()},
    };
    // Added between the two fixed parts so that it comes second: ten entries in a channel, nine
    // elsewhere.
    if (inChannel)
        out.append({QStringLiteral("whisper"), QStringLiteral("Susurrar"),
                    QStringLiteral("Mensaje que solo veis los dos, dentro del canal"),
                    QStringLiteral("🤫"), QString()});
    // Both "ignore" and "unignore" are listed, since this function is not told whether the user is
    // ignored.
    out.append({
        {QStringLiteral("game"), QStringLiteral("Tres en raya"),
         QStringLiteral("Retar a una partida"), QStringLiteral("❌"), QString()},
        {QStringLiteral("profile"), QStringLiteral("Ver perfil"),
         QStringLiteral("Ver información completa del usuario"), QStringLiteral("👤"), QString()},
        {QStringLiteral("clearHistory"), QStringLiteral("Borrar Historial del Privado"),
         QStringLiteral("Eliminar todos los mensajes guardados de esta conversación"),
         QStringLiteral("🧹"), QString()},
        {QStringLiteral("whois"), QStringLiteral("Whois"),
         QStringLiteral("Solicitar información del usuario"), QStringLiteral("ℹ️"), QString()},
        {QStringLiteral("actions"), QStringLiteral("Acciones"),
         QStringLiteral("Enviar una acción interactiva"), QStringLiteral("🔥"), QString()},
        {QStringLiteral("gift"), QStringLiteral("Enviar Regalo"),
         QStringLiteral("Enviar un regalo virtual a este usuario"), QStringLiteral("🎁"), QString()},
        {QStringLiteral("ignore"), QStringLiteral("Ignorar"),
         QStringLiteral("Ignorar mensajes de este usuario"), QStringLiteral("🚫"), QString()},
        {QStringLiteral("unignore"), QStringLiteral("Designorar"),
         QStringLiteral("Dejar de ignorar mensajes de este usuario"), QStringLiteral("✅"),
         QString()},
    });
    return out;
}

} // namespace UserOptions
