/*
 * Builds the lists of actions a message offers by testing its fields and the caller's Facts one
 * after another, so the order of the appends is the order on screen. The menu builders share a few
 * predicates and ready-made entries, which keeps a condition or a toggled label the same wherever
 * it appears. No action is performed here and no state is kept: an Entry only carries the value it
 * is dispatched by. The other functions turn a message, a count or a time into a key, a link or a
 * text.
 */
#include "state/messages/message_actions.h"

#include "models/web_address.h"

#include <QUrl>

namespace MessageActions {

namespace {

bool inChannel(const ChatMessage &m)
{
    // The leading '#' alone decides; a name without it, or an empty one, is treated as a private
    // conversation.
    return m.channel.startsWith(u'#');
}

bool hasId(const ChatMessage &m)
{
    // An id that is present but empty counts as none. messageKey and messageLink dereference the
    // id only after this test.
    return m.messageId && !m.messageId->isEmpty();
}

bool translatable(const ChatMessage &m)
{
    // The size is taken after trimming and in UTF-16 units: " ok " counts 2 and gets no
    // translation, "hola" counts 4 and does.
    return m.message.trimmed().size() >= 3;
}

Entry pinEntry(const ChatMessage &m)
{
    // Both states share the value "fijar", so the value alone does not tell pinning from
    // unpinning; only label and icon differ.
    return m.isPinned ? Entry{QStringLiteral("fijar"), QStringLiteral("Desfijar mensaje"),
                              QStringLiteral("📌")}
                      : Entry{QStringLiteral("fijar"), QStringLiteral("Fijar mensaje"),
                              QStringLiteral("📍")};
}

Entry favouriteEntry(const Facts &f)
{
    return f.isFavourite ? Entry{QStringLiteral("favorito"), QStringLiteral("Quitar de favoritos"),
                                 QStringLiteral("★")}
                         : Entry{QStringLiteral("favorito"), QStringLiteral("Añadir a favoritos"),
                                 QStringLiteral("☆")};
}

// Built during static initialisation, so the menu builders must not be called from another file's
// static initialiser, where these may not exist yet.
const Entry kReply{QStringLiteral("responder"), QStringLiteral("Responder"), QStringLiteral("↩")};
const Entry kReact{QStringLiteral("reaccionar"), QStringLiteral("Reaccionar"), QStringLiteral("☺")};

} // namespace

QList<Entry> contextMenu(const ChatMessage &m, const Facts &f)
{
    QList<Entry> out{kReply};
    if (f.reactionsOn)
        out.append(kReact);
    // Being one's own line is not enough: a system line, or a line that has no id, gets no edit
    // entry.
    if (f.isOwn && !m.isSystem && hasId(m))
        out.append(
            {QStringLiteral("editar"), QStringLiteral("Editar mensaje"), QStringLiteral("✎")});
    // Pinning asks for no id, unlike the tag entry below; it depends on the channel and on mayPin.
    if (inChannel(m) && !m.isSystem && f.mayPin)
        out.append(pinEntry(m));
    if (inChannel(m) && hasId(m) && !m.isSystem)
        out.append(
            {QStringLiteral("tag"), QStringLiteral("Etiquetas (tags)"), QStringLiteral("🏷")});
    if (translatable(m))
        out.append({QStringLiteral("traducir"), QStringLiteral("Traducir al español"),
                    QStringLiteral("🌐")});
    // These last three are added for system lines and lines without an id too, since messageKey
    // and messageLink can fall back on other fields.
    out.append(favouriteEntry(f));
    out.append({QStringLiteral("copiar"), QStringLiteral("Copiar texto"), QStringLiteral("⧉")});
    out.append({QStringLiteral("enlace"), QStringLiteral("Copiar enlace al mensaje"),
                QStringLiteral("🔗")});
    return out;
}

QList<Entry> actionBar(const ChatMessage &m, const Facts &f)
{
    QList<Entry> out{kReply};
    if (f.reactionsOn)
        out.append(kReact);
    if (f.isOwn && !m.isSystem && hasId(m))
        out.append({QStringLiteral("editar"), QStringLiteral("Editar"), QStringLiteral("✎")});
    if (!m.isSystem && inChannel(m) && f.mayPin)
        out.append(pinEntry(m));
    out.append({QStringLiteral("mas"), QStringLiteral("Más opciones"), QStringLiteral("⋯")});
    return out;
}

QList<Entry> rowControls(const ChatMessage &m, const Facts &f)
{
    if (m.isSystem)
        return {};
    // A value of its own keeps this pin apart from "fijar": it follows isLocallyPinned, not the
    // message's isPinned.
    Entry pin = f.isLocallyPinned
                    ? Entry{QStringLiteral("fijar_local"),
                            QStringLiteral("Quitar de Mensajes fijados"), QStringLiteral("📌")}
                    : Entry{QStringLiteral("fijar_local"),
                            QStringLiteral("Añadir a Mensajes fijados"), QStringLiteral("📎")};
    return {pin, favouriteEntry(f)};
}

QList<Entry> moreOptions(const ChatMessage &m, const Facts &f)
{
    QList<Entry> out;
    if (m.isSystem)
        return out;
    if (hasId(m))
        out.append(
            {QStringLiteral("temporal"), QStringLiteral("Mensaje temporal"), QStringLiteral("⏱")});
    if (f.isOwn && hasId(m))
        out.append(
            {QStringLiteral("editar"), QStringLiteral("Editar mensaje"), QStringLiteral("✎")});
    // The only entry reserved for private conversations; in a channel the tag entry takes its
    // place.
    if (hasId(m) && !inChannel(m) && f.ownNickKnown)
        out.append({QStringLiteral("marcar_leido"), QStringLiteral("Marcar como leído"),
                    QStringLiteral("✓")});
    if (inChannel(m) && hasId(m))
        out.append(
            {QStringLiteral("tag"), QStringLiteral("Etiquetas (tags)"), QStringLiteral("🏷")});
    if (translatable(m))
        out.append({QStringLiteral("traducir"), QStringLiteral("Traducir al español"),
                    QStringLiteral("🌐")});
    out.append(favouriteEntry(f));
    return out;
}

QStringList values(const QList<Entry> &entries)
{
    QStringList out;
    for (const Entry &e : entries)
        out.append(e.value);
    return out;
}

QString messageKey(const ChatMessage &m)
{
    if (hasId(m))
        return *m.messageId;
    // The same formula as in MessageGrouping::messageKey. Changing one alone would give a message
    // without an id two different keys.
    return m.channel + u'_' + m.nick + u'_' + m.message + u'_' +
           QString::number(m.timestamp.millis());
}

QString messageLink(const QString &webChatBaseUrl, const ChatMessage &m)
{
    // A message in "#cine" without an id, at 1700000000000 ms, ends in
    // "c=%23cine&m=1700000000000". Encoding both parts keeps a '#' or '&' inside them from being
    // read as a separator.
    const QString id = hasId(m) ? *m.messageId : QString::number(m.timestamp.millis());
    return webAddress(webChatBaseUrl, u"/#c=") + QString::fromLatin1(QUrl::toPercentEncoding(m.channel)) +
           QStringLiteral("&m=") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString quoted(const QString &text, int limit)
{
    // With the limit at 100, a text of 100 units stays whole and one of 101 becomes 103: the first
    // 100 and three dots.
    return text.size() > limit ? text.left(limit) + QStringLiteral("...") : text;
}

QString replyCountText(int count)
{
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" respuesta") : QStringLiteral(" respuestas"));
}

QString threadTitle(int count)
{
    return QStringLiteral("Hilo · ") + replyCountText(count);
}

QList<Entry> pendingControls(const ChatMessage &m)
{
    if (!m.isPending)
        return {};
    return {
        {QStringLiteral("enviar_ya"), QStringLiteral("Enviar inmediatamente"), QStringLiteral("➤")},
        {QStringLiteral("eliminar_pendiente"), QStringLiteral("Eliminar mensaje"),
         QStringLiteral("✕")}};
}

int remainingSeconds(const ChatMessage &m, std::optional<int> settingDelay, Timestamp now)
{
    // The line's own delay wins even when it is 0: with 0 on the line and 10 in the settings the
    // result is 0.
    const int delay = m.delaySeconds.value_or(settingDelay.value_or(0));
    if (delay < 1)
        return 0;
    // Division drops the fraction: with a delay of 10 and 3.9 s gone, elapsed is 3 and 7 remain. A
    // line dated after now gives a negative elapsed, which the clamp holds at the full delay. The
    // early return above ensures the upper bound is at least 1.
    const qint64 elapsed = m.timestamp.microsTo(now) / 1'000'000;
    return int(std::clamp<qint64>(delay - elapsed, 0, delay));
}

QString pendingStatusText(int remaining)
{
    return remaining >= 1 ? QStringLiteral("Enviando en %1s...").arg(remaining)
                          : QStringLiteral("Enviando...");
}

const QStringList &quickReactions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList all{QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"),
                                 QStringLiteral("😮"), QStringLiteral("😢"),      QStringLiteral("🔥"),
                                 QStringLiteral("⭐")};
    return all;
}

} // namespace MessageActions
