/*
 * Recognises the nick service's notices by searching lowercased text for fixed phrases, and turns
 * them into cards. The sender is checked first, then the phrases; classify picks a variant through
 * tests whose order matters, and cardFor fills in its texts. cardIndexes goes over a whole
 * conversation to choose which notices are drawn. No result is kept between calls, so the same
 * messages give the same cards.
 */
#include "state/account/nick_service_replies.h"

#include "models/network_config.h"

#include <QRegularExpression>
#include <QStringList>

namespace NickServiceReplies {

namespace {

// Plain substring search: the text must already be lowercase, and "register" also matches
// "registered".
bool holdsAny(const QString &lower, const QStringList &phrases)
{
    for (const QString &p : phrases) {
        if (lower.contains(p))
            return true;
    }
    return false;
}

// Callers must rule out saysNickIsNotRegistered first, because "no está registrado" contains "está
// registrado" and would pass here.
bool protectedWording(const QString &t)
{
    // "no" anywhere, inside a word too, rules the short form out: the service's protected
    // notice never holds it.
    if (t.contains(u"está registrado") || t.contains(QLatin1String("esta registrado")) ||
        t.contains(QLatin1String("is registered and protected")))
        return true;
    return t.contains(QLatin1String("protegido")) && !t.contains(QLatin1String("no"));
}

// A line the service sends right after its protected notice, telling how to identify.
bool isIdentifyInstruction(const QString &t)
{
    // A line that speaks of registration itself is a notice of its own, not a continuation, even
    // when it mentions "identify".
    return t.contains(QLatin1String("identify")) && !saysNickIsNotRegistered(t) &&
           !t.contains(QLatin1String("registrad")) && !t.contains(QLatin1String("register"));
}

// Both spans are in microseconds: 10 s around a "not registered" notice, and 3 s after a protected
// one.
constexpr qint64 kRecentMicros = 10'000'000;
constexpr qint64 kContinuationMicros = 3'000'000;

} // namespace

bool isFromNickService(const ChatMessage &m, const NetworkConfig &network)
{
    return isFromNickService(m, network.nickServNick);
}

bool isFromNickService(const ChatMessage &m, const QString &serviceNick)
{
    const QString service = serviceNick.trimmed();
    // Sender and conversation must both be the service, so its lines in a channel do not count. An
    // empty configured nick matches nothing.
    return !service.isEmpty() && !m.isSystem && m.nick.compare(service, Qt::CaseInsensitive) == 0 &&
           m.channel.compare(service, Qt::CaseInsensitive) == 0;
}

bool isRegistrationNotice(const ChatMessage &m, const NetworkConfig &network)
{
    return isRegistrationNotice(m, network.nickServNick);
}

bool isRegistrationNotice(const ChatMessage &m, const QString &serviceNick)
{
    if (!isFromNickService(m, serviceNick))
        return false;
    // A refusal ("Nick Ana is already registered.") is a plain answer: as a card the nick in
    // it would read as the service's "registrado", a success.
    const QString lower = m.message.toLower();
    if (lower.contains(QLatin1String("already")))
        return false;
    // Broad on purpose of matching: a line needs just one of these, and may then fit none of the
    // specific tests in classify.
    static const QStringList phrases{
        QStringLiteral("no está registrado"), QStringLiteral("no esta registrado"),
        QStringLiteral("registrar"),          QStringLiteral("register"),
        QStringLiteral("está registrado"),    QStringLiteral("esta registrado"),
        QStringLiteral("protegido"),          QStringLiteral("identify"),
        QStringLiteral("registrado"),         QStringLiteral("confirmada"),
        QStringLiteral("expirará"),           QStringLiteral("dirección de email"),
        QStringLiteral("instrucciones"),      QStringLiteral("not confirmed"),
        QStringLiteral("will expire")};
    return holdsAny(lower, phrases);
}

bool saysNickIsNotRegistered(const QString &text)
{
    static const QStringList phrases{
        QStringLiteral("no está registrado"), QStringLiteral("no esta registrado"),
        QStringLiteral("no registrado"), QStringLiteral("isn't registered"),
        QStringLiteral("is not registered")};
    return holdsAny(text.toLower(), phrases);
}

bool saysNickIsRegistered(const QString &text)
{
    const QString t = text.toLower();
    // The denial is tested first since its wording includes the affirmative one.
    return !saysNickIsNotRegistered(t) && protectedWording(t);
}

CardVariant classify(const QString &text)
{
    const QString t = text.toLower();
    // Must stay the first test, as the protected wording below also matches a denial.
    const bool notRegistered = saysNickIsNotRegistered(t);
    if (notRegistered)
        return CardVariant::notRegistered;
    if (protectedWording(t))
        return CardVariant::protectedNick;
    // "no" as a word: the service's success notice names the nick, and many nicks hold the
    // two letters ("Nick Bruno registrado.").
    static const QRegularExpression noWord(QStringLiteral("(?<![\\p{L}\\p{N}])no(?![\\p{L}\\p{N}])"));
    // "Nick Ana registrado." passes the Spanish half, "Nickname Ana registered." the English one.
    // The protected wording has been dealt with above, so "está registrado" does not reach this
    // point.
    const bool justRegistered =
        (t.contains(QLatin1String("registrado")) && !t.contains(noWord) &&
         (t.contains(QLatin1String("nick")) || t.contains(QLatin1String("registrado.")))) ||
        (t.startsWith(QLatin1String("nickname ")) && t.contains(QLatin1String(" registered")) &&
         !t.contains(QLatin1String("already")) && !t.contains(QLatin1String(" not ")));
    if (justRegistered)
        return CardVariant::justRegistered;
    static const QStringList expiring{QStringLiteral("expirará"), QStringLiteral("expirar"),
                                      QStringLiteral("will expire")};
    static const QStringList pending{
        QStringLiteral("email no está confirmada"), QStringLiteral("email no esta confirmada"),
        QStringLiteral("instrucciones que se enviaron"), QStringLiteral("confirmarla"),
        QStringLiteral("email address is not confirmed")};
    // Expiry wins over pending: a notice saying that the email is not confirmed and that the nick
    // will expire becomes the expiring card.
    if (holdsAny(t, expiring))
        return CardVariant::expiring;
    if (holdsAny(t, pending))
        return CardVariant::pending;
    // The fallback for notices that matched a broad phrase only, such as "Puedes registrar tu
    // nick".
    return CardVariant::notRegistered;
}

Card cardFor(const ChatMessage &message)
{
    Card c;
    c.variant = classify(message.message);
    // Fields a case leaves alone keep their defaults, an empty text and Action::none, so only the
    // protected and the not registered cards get a button.
    switch (c.variant) {
    case CardVariant::protectedNick:
        c.title = QStringLiteral("Este nick está registrado y protegido");
        c.body = message.message;
        c.buttonLabel = QStringLiteral("Identificar Nick");
        c.action = Card::Action::identify;
        c.icon = QStringLiteral("🔒");
        c.tint = 0xFF2196F3;
        break;
    case CardVariant::justRegistered:
        c.title = QStringLiteral("Nick registrado con éxito");
        c.icon = QStringLiteral("✅");
        c.tint = 0xFF4CAF50;
        break;
    case CardVariant::expiring:
        c.title = QStringLiteral("Cuenta por confirmar");
        c.body = message.message;
        c.icon = QStringLiteral("⏲");
        c.tint = 0xFFFF9800;
        break;
    case CardVariant::pending:
        c.title = QStringLiteral("Email no confirmado");
        c.body = message.message;
        c.icon = QStringLiteral("✉");
        c.tint = 0xFFFFC107;
        break;
    case CardVariant::notRegistered:
        c.title = QStringLiteral("Tu Nick no está registrado");
        // A fixed text rather than the notice, since unmatched notices get this variant too.
        c.body = QStringLiteral("Registra tu nick para proteger tu identidad y acceder a "
                                "funciones avanzadas del servidor.");
        c.buttonLabel = QStringLiteral("Registrar Nick Ahora");
        c.action = Card::Action::registerNick;
        c.icon = QStringLiteral("⚠");
        c.tint = 0xFFFF9800;
        break;
    }
    return c;
}

QSet<qsizetype> cardIndexes(const QList<ChatMessage> &messages, const QString &serviceNick)
{
    QSet<qsizetype> out;
    // The newest "not registered" notice: a notice older than 10 s before it gives way.
    std::optional<Timestamp> newestNotRegistered;
    QList<qsizetype> notices;
    // A first pass over the whole list is needed because a later "not registered" notice can hide
    // an earlier one.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage &m = messages.at(i);
        if (!isRegistrationNotice(m, serviceNick))
            continue;
        notices.append(i);
        // Newest by timestamp, not by position in the list.
        if (saysNickIsNotRegistered(m.message) &&
            (!newestNotRegistered || *newestNotRegistered < m.timestamp))
            newestNotRegistered = m.timestamp;
    }
    std::optional<qsizetype> lastProtected;
    for (qsizetype i : std::as_const(notices)) {
        const ChatMessage &m = messages.at(i);
        const QString t = m.message.toLower();
        // Denials are drawn whatever their age and leave the loop here, which also keeps them away
        // from the protected wording test below.
        if (saysNickIsNotRegistered(t)) {
            out.insert(i);
            continue;
        }
        // Worked out before lastProtected moves on, so a line holding both "protegido" and
        // "identify" is not taken as its own continuation. An instruction 2 s after the protected
        // notice is skipped; one 4 s after it is judged like other notices.
        const bool continuation =
            lastProtected && isIdentifyInstruction(t) &&
            messages.at(*lastProtected).timestamp.microsTo(m.timestamp) <= kContinuationMicros;
        // Remembered even if this notice ends up hidden, so that its instruction line is still
        // recognised and skipped.
        if (protectedWording(t))
            lastProtected = i;
        if (continuation)
            continue;
        // The difference is negative when the denial came first. With a denial at 12:00:00, a
        // notice at 12:00:05 gives -5 s and is hidden, while one at 12:00:15 gives -15 s and is
        // drawn. Notices from before the denial give a positive value and are hidden however old
        // they are.
        const bool recentNotRegistered =
            newestNotRegistered && m.timestamp.microsTo(*newestNotRegistered) > -kRecentMicros;
        if (!recentNotRegistered)
            out.insert(i);
    }
    return out;
}

} // namespace NickServiceReplies
