#include "services/irc/irc_service.h"

#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_socket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const QChar kCtcp(0x01);

using TagMap = QHash<QString, std::optional<QString>>;

std::optional<QString> tagValue(const TagMap &tags, const char *name)
{
    const auto it = tags.constFind(QString::fromLatin1(name));
    return it == tags.constEnd() ? std::nullopt : *it;
}

std::optional<QString> nonEmptyTag(const TagMap &tags, const char *name)
{
    std::optional<QString> v = tagValue(tags, name);
    return v && !v->isEmpty() ? v : std::nullopt;
}

QString compactJson(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A bare value: written inside an array, the brackets taken off.
    const QString wrapped =
        QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return wrapped.mid(1, wrapped.size() - 2);
}

QString dataText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool isSingleToken(const QString &t)
{
    return !t.isEmpty() && !t.contains(u' ') && !IrcCodec::hasLineBreakOrNul(t);
}

void sendTyping(IRCService &service, const QString &target, bool active)
{
    if (!service.isConnectedNow())
        return;
    if (service.sendTagMsg(IRCService::tagTarget(target),
                           {{QStringLiteral("+typing"),
                             active ? QStringLiteral("active") : QStringLiteral("done")}}))
        return;
    // Without tags a nick still learns it by CTCP; channels get nothing.
    const QString nick = target.trimmed();
    if (nick.startsWith(u'#') || !isSingleToken(nick))
        return;
    service.sendRaw(QStringLiteral("PRIVMSG ") + nick + QStringLiteral(" :") + kCtcp +
                    (active ? QStringLiteral("TYPING") : QStringLiteral("TYPING 0")) + kCtcp);
}

} // namespace

// ---- Sending ----

bool IRCService::canSendTags() const
{
    return isConnectedNow() && supportsMessageTags();
}

bool IRCService::sendGameData(const QString &target, const QString &kind,
                              const QString &payloadJson)
{
    QJsonParseError error;
    const QJsonDocument payload = QJsonDocument::fromJson(payloadJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || payload.isNull()) {
        TLOG(QStringLiteral("⚠️ [IRC] Datos de juego no enviados: JSON no válido (%1)")
                 .arg(error.errorString()));
        return false;
    }
    // Both ends speak "+data"; the kind travels as "gc".
    QJsonObject data;
    data.insert(QStringLiteral("gc"), kind == QLatin1String("+parlanet/game")
                                          ? QStringLiteral("g")
                                          : QStringLiteral("ga"));
    data.insert(QStringLiteral("d"),
                payload.isObject() ? QJsonValue(payload.object()) : QJsonValue(payload.array()));
    // A game's state is redrawn whole each time: a newer one replaces one still waiting.
    if (kind == QLatin1String("+parlanet/game"))
        return sendTagMsg(tagTarget(target), {{QStringLiteral("+data"), dataText(data)}},
                          Priority::Latest, QStringLiteral("game:") + target.toLower());
    return sendTagMsg(tagTarget(target), {{QStringLiteral("+data"), dataText(data)}});
}

bool IRCService::sendTttData(const QString &target, const QString &verbText)
{
    QJsonObject data;
    data.insert(QStringLiteral("gc"), QStringLiteral("ttt"));
    data.insert(QStringLiteral("v"), verbText);
    return sendTagMsg(tagTarget(target), {{QStringLiteral("+data"), dataText(data)}});
}

void IRCService::sendTypingActive(const QString &target)
{
    sendTyping(*this, target, true);
}

void IRCService::sendTypingDone(const QString &target)
{
    sendTyping(*this, target, false);
}

bool IRCService::sendSongTags(const QString &target, const QList<std::pair<QString, QString>> &tags)
{
    return sendTagMsg(tagTarget(target), tags);
}

// ---- Receiving ----

std::optional<QJsonObject> IRCService::parseDataTag(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(value->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    if (!object.value(QStringLiteral("gc")).isString())
        return std::nullopt;
    return object;
}

void IRCService::onTagmsg(const IrcLine &l)
{
    handleTagMsg(l.senderNick().toString(), l.params(), l.tagMap());
}

void IRCService::handleTagMsg(const QString &sender, const QStringList &params,
                              const QHash<QString, std::optional<QString>> &tags)
{
    // What was applied before a failure stays; the next line is handled normally.
    try {
        applyTagMsg(sender, params, tags);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("⚠️ [IRC] Error procesando TAGMSG: %1").arg(errorText(e)));
    } catch (...) {
        TLOG(QStringLiteral("⚠️ [IRC] Error procesando TAGMSG: error desconocido"));
    }
}

bool IRCService::maySetPin(const QString &chat, const QString &messageId,
                           const QString &sender) const
{
    const ChatChannel *c = this->chat(chat);
    if (!c)
        return false;
    for (qsizetype i = c->messages.indexOfId(messageId); i >= 0;
         i = c->messages.indexOfId(messageId, i + 1)) {
        if (c->messages[i].nick.compare(sender, Qt::CaseInsensitive) == 0)
            return true;
    }
    // Half-op or higher, judged by the server's own ranking (a member may hold "~@").
    const QString role = c->userRole(sender);
    if (role.isEmpty())
        return false;
    const ChannelModeTable &table = channelModeTable();
    std::optional<QChar> lowest = table.signFor(u'h');
    if (!lowest)
        lowest = table.signFor(u'o');
    if (!lowest)
        return false;
    const int rank = table.rank(role.front());
    const int needed = table.rank(*lowest);
    return rank >= 0 && needed >= 0 && rank <= needed;
}

void IRCService::applyTagMsg(const QString &sender, const QStringList &params,
                             const QHash<QString, std::optional<QString>> &tags)
{
    if (params.isEmpty() || tags.isEmpty() || sender.isEmpty())
        return;
    QString target = params.first();
    if (target.startsWith(u':'))
        target.remove(0, 1);
    // Our own tags coming back.
    if (!m_nick.isEmpty() && sender.compare(m_nick, Qt::CaseInsensitive) == 0)
        return;
    const bool isChannel = target.startsWith(u'#');
    if (!isChannel && (m_nick.isEmpty() || target.compare(m_nick, Qt::CaseInsensitive) != 0))
        return;
    const QString conversation = isChannel ? normalizeChannel(target) : sender.toLower();

    if (const std::optional<QJsonObject> data = parseDataTag(tagValue(tags, "+data"))) {
        const QString gc = data->value(QStringLiteral("gc")).toString();
        if (isChannel) {
            const QJsonValue d = data->value(QStringLiteral("d"));
            if ((gc == QLatin1String("g") || gc == QLatin1String("ga")) && !d.isUndefined() &&
                !d.isNull()) {
                const QString key = gc == QLatin1String("g") ? QStringLiteral("+parlanet/game")
                                                             : QStringLiteral("+parlanet/gact");
                gameDataListeners.notify(conversation, sender, {{key, compactJson(d)}});
            }
        } else {
            const QJsonValue v = data->value(QStringLiteral("v"));
            if (gc == QLatin1String("ttt") && v.isString())
                tttDataListeners.notify(sender, v.toString());
        }
        return;
    }

    if (const std::optional<QString> ttt = tagValue(tags, "+parlanet/ttt")) {
        if (!isChannel)
            tttDataListeners.notify(sender, *ttt);
        return;
    }

    if (isChannel) {
        bool song = false;
        QHash<QString, QString> all;
        for (auto it = tags.constBegin(); it != tags.constEnd(); ++it) {
            song = song || it.key().startsWith(QLatin1String("+parlanet/song"));
            all.insert(it.key(), it->value_or(QString()));
        }
        if (song) {
            songTagsListeners.notify(conversation, sender, all);
            return;
        }
    }

    if (const std::optional<QString> edit = nonEmptyTag(tags, "+parlanet/edit")) {
        const qsizetype space = edit->indexOf(u' ');
        // Only the author's edit changes the message.
        if (space >= 1)
            applyRemoteEdit(conversation, sender, edit->left(space),
                            unfoldLineBreaks(edit->mid(space + 1)));
        return;
    }
    // Pins exist in channels only, and count from the author or a half-op or higher.
    if (const std::optional<QString> pin = nonEmptyTag(tags, "+parlanet/pin")) {
        if (isChannel && hasMessage(conversation, *pin) && maySetPin(conversation, *pin, sender))
            pinMessage(conversation, *pin, false, sender);
        return;
    }
    if (const std::optional<QString> unpin = nonEmptyTag(tags, "+parlanet/unpin")) {
        if (isChannel && hasMessage(conversation, *unpin) &&
            maySetPin(conversation, *unpin, sender))
            unpinMessage(conversation, *unpin, false);
        return;
    }

    // Someone the user ignores is neither seen typing nor reacting to their messages.
    if (m_ignoredNicks.contains(sender.toLower()))
        return;
    if (const std::optional<QString> typing = tagValue(tags, "+typing"))
        typingListeners.notify(conversation, sender, *typing == QLatin1String("active"));
    if (const std::optional<QString> unreact = nonEmptyTag(tags, "+draft/unreact")) {
        const QStringList parts = unreact->split(u' ');
        if (parts.size() == 2 && !parts[0].isEmpty() && !parts[1].isEmpty()) {
            applyUnreaction(conversation, parts[1], parts[0], sender);
            return;
        }
    }
    const std::optional<QString> reaction = nonEmptyTag(tags, "+reaction");
    const std::optional<QString> about = nonEmptyTag(tags, "+draft/reply-msgid");
    if (reaction && about) {
        if (reaction->startsWith(u'-'))
            applyUnreaction(conversation, *about, reaction->mid(1), sender);
        else
            applyReaction(conversation, *about, *reaction, sender);
    }
}
