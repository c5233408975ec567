/*
 * Recognises the lines that the radio's bots write in one channel and takes titles and DJ names
 * out of them. cardKind picks a card for a message, and cardTexts then fills the texts of that
 * kind from the raw message; classifyDjPresence separately reads whether a DJ came on or left.
 * Sender and channel are tested before wording, and wording is tested on text with its formatting
 * stripped. The compiled patterns are built at first use and shared by later calls.
 */
#include "state/radio/radio_bot_lines.h"

#include "state/messages/irc_format.h"

#include <QRegularExpression>

namespace RadioBotLines {

namespace {

constexpr QStringView kRadioChannel = u"#vexariaradio";

// Channel and nicks are compared without regard to case, and system lines never count. The song
// bot is accepted only if the caller asks, since its lines may announce titles but not DJs.
bool fromBot(const ChatMessage &m, const BotNicks &nicks, bool songBotToo)
{
    if (m.isSystem || m.channel.compare(kRadioChannel, Qt::CaseInsensitive) != 0)
        return false;
    return m.nick.compare(nicks.bot, Qt::CaseInsensitive) == 0 ||
           (songBotToo && m.nick.compare(nicks.songBot, Qt::CaseInsensitive) == 0);
}

QString lowered(const ChatMessage &m)
{
    return stripRadioFormatting(m.message).toLower();
}

bool containsAny(const QString &text, std::initializer_list<QStringView> words)
{
    for (QStringView w : words) {
        if (text.contains(w))
            return true;
    }
    return false;
}

// Compiled once: the card rows of the radio's channel ask for every bot line they lay out.
QList<QRegularExpression> compiled(std::initializer_list<const char *> patterns)
{
    QList<QRegularExpression> out;
    for (const char *p : patterns) {
        // The Unicode option lets \s match blanks such as the no-break space, and reading the
        // patterns as UTF-8 keeps their accented letters.
        out.append(QRegularExpression(QString::fromUtf8(p),
                                      QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::UseUnicodePropertiesOption));
    }
    return out;
}

std::optional<QString> firstGroup(const QString &text, const QList<QRegularExpression> &patterns)
{
    for (const QRegularExpression &re : patterns) {
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch())
            continue;
        // A match whose group is blank after trimming is passed over, so a later pattern still
        // gets its chance.
        const QString name = m.captured(1).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

bool isNowPlayingText(const QString &low)
{
    // "Sonando" on its own isn't enough: without "ahora" right before it, the line must also hold
    // a ♪.
    return low.contains(u"ahora sonando") || (low.contains(u"sonando") && low.contains(u"♪"));
}

bool isDjLiveText(const QString &low)
{
    return low.contains(u"en vivo") && low.contains(u"dj") && low.contains(u"al aire");
}

bool isAutomatedText(const QString &low)
{
    return low.contains(u"se desconect") &&
           containsAny(low, {u"musica automatizada", u"música automatizada", u"automatizada"});
}

bool isWelcomeText(const QString &low)
{
    return containsAny(low, {u"bienvenid", u"estrella", u"universo musical", u"pedidos"});
}

} // namespace

QString stripRadioFormatting(const QString &text)
{
    return IrcFormat::cleanRadioTitle(text);
}

bool isRadioNowPlaying(const ChatMessage &message, const BotNicks &nicks)
{
    return fromBot(message, nicks, true) && isNowPlayingText(lowered(message));
}

bool isRadioDjLive(const ChatMessage &message, const BotNicks &nicks)
{
    return fromBot(message, nicks, false) && isDjLiveText(lowered(message));
}

bool isRadioAutomated(const ChatMessage &message, const BotNicks &nicks)
{
    return fromBot(message, nicks, false) && isAutomatedText(lowered(message));
}

bool isRadioWelcome(const ChatMessage &message, const BotNicks &nicks)
{
    return fromBot(message, nicks, false) && isWelcomeText(lowered(message));
}

// The order settles lines that fit more than one kind: the main bot's "Ahora sonando: Estrella"
// passes both isRadioNowPlaying and isRadioWelcome, but is a nowPlaying card here. Welcome comes
// last because its single words can easily turn up in other lines.
CardKind cardKind(const ChatMessage &message, const BotNicks &nicks)
{
    if (!fromBot(message, nicks, true))
        return CardKind::none;
    // Stripped once for all four tests.
    const QString low = lowered(message);
    if (isNowPlayingText(low))
        return CardKind::nowPlaying;
    if (!fromBot(message, nicks, false))
        return CardKind::none;
    if (isDjLiveText(low))
        return CardKind::djLive;
    if (isAutomatedText(low))
        return CardKind::automated;
    if (isWelcomeText(low))
        return CardKind::welcome;
    return CardKind::none;
}

std::optional<QString> extractLiveDjName(const QString &rawText)
{
    // The stricter pattern goes first: in "En vivo DJ Luna DJ está al aire" it captures "Luna",
    // where the second alone would give "Luna DJ". The second serves lines without the repeated
    // word.
    static const QList<QRegularExpression> patterns =
        compiled({"en\\s+vivo.*?dj\\s+(.+?)\\s+dj\\s+est[aá]\\s+al\\s+aire",
                  "en\\s+vivo.*?dj\\s+(.+?)\\s+est[aá]\\s+al\\s+aire"});
    return firstGroup(stripRadioFormatting(rawText), patterns);
}

std::optional<QString> extractDisconnectedDjName(const QString &rawText)
{
    static const QList<QRegularExpression> patterns =
        compiled({"^(.+?)\\s+dj\\s+se\\s+desconect", "(.+?)\\s+dj\\s+se\\s+desconect"});
    return firstGroup(stripRadioFormatting(rawText), patterns);
}

std::optional<std::pair<QString, QString>> splitNowPlaying(const QString &rawText)
{
    static const QRegularExpression notes(QStringLiteral("^[\\x{266A}\\x{266B}\\s]+"));
    static const QRegularExpression prefix(QStringLiteral("^ahora\\s+sonando\\s*[:.\\-–—]?\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString text = stripRadioFormatting(rawText);
    // Notes go first because the prefix pattern only matches at the start: "♪ Ahora sonando: A -
    // B" becomes "A - B", which then splits into "A" and "B".
    text.remove(notes);
    text.remove(prefix);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Separators are tried by rank, not by position: "A - B — C" splits at the long dash into "A -
    // B" and "C". Each needs a blank before it, so a hyphen inside a word doesn't split.
    for (QStringView sep : {u" — ", u" – ", u" - ", u" —", u" –", u" -"}) {
        // The first occurrence past the start; one at index 0 does not count.
        const qsizetype at = text.indexOf(sep, 1);
        if (at > 0)
            return std::pair{text.left(at).trimmed(), text.mid(at + sep.size()).trimmed()};
    }
    return std::pair{QString(), text};
}

std::optional<DjPresenceEvent> classifyDjPresence(const ChatMessage &message, const BotNicks &nicks)
{
    if (!fromBot(message, nicks, false))
        return std::nullopt;
    const QString clean = stripRadioFormatting(message.message);
    const QString low = clean.toLower();
    // A live announcement is tested first and is the only event that carries a name.
    if (const std::optional<QString> name = extractLiveDjName(message.message))
        return DjPresenceEvent{DjPresenceEvent::onAir, *name};
    if (extractDisconnectedDjName(message.message) &&
        containsAny(low, {u"se desconect", u"musica automatizada", u"música automatizada"}))
        return DjPresenceEvent{DjPresenceEvent::disconnected, {}};
    if (containsAny(
            low, {u"fuera de antena", u"sin dj", u"ya no hay dj", u"cabina libre", u"no hay dj"}))
        return DjPresenceEvent{DjPresenceEvent::offAir, {}};
    static const QRegularExpression leaving(
        QStringLiteral(
            "(.+?)\\s+dj\\s+(?:se\\s+ha\\s+)?(?:desconect|deslogue|salid|termin|dej[aá])"),
        QRegularExpression::CaseInsensitiveOption);
    if (leaving.match(clean).hasMatch())
        return DjPresenceEvent{DjPresenceEvent::disconnected, {}};
    if (!low.contains(u"dj"))
        return std::nullopt;
    // Looser wording ends as offAir: "Luna DJ ha terminado" misses the pattern above, which takes
    // "ha" only after "se", and is caught here.
    if (!containsAny(low, {u"desconect", u"deslogue", u"ha terminado", u"deja la cabina"}))
        return std::nullopt;
    return DjPresenceEvent{DjPresenceEvent::offAir, {}};
}

CardTexts cardTexts(CardKind kind, const QString &rawText)
{
    CardTexts t;
    switch (kind) {
    case CardKind::nowPlaying:
        if (const auto split = splitNowPlaying(rawText)) {
            t.lead = split->first;
            t.rest = split->second;
        } else {
            t.rest = stripRadioFormatting(rawText);
        }
        break;
    case CardKind::djLive:
        t.djName = extractLiveDjName(rawText).value_or(stripRadioFormatting(rawText));
        break;
    case CardKind::automated:
        // The automated test doesn't ask for a name, so a line without one shows plain "DJ".
        t.djName = extractDisconnectedDjName(rawText).value_or(QStringLiteral("DJ"));
        break;
    case CardKind::welcome:
        t.welcome = stripRadioFormatting(rawText);
        break;
    case CardKind::none:
        break;
    }
    return t;
}

} // namespace RadioBotLines
