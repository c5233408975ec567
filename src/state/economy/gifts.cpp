/*
 * Carries gifts as ordinary chat text and reads them back. messageText joins the fields with bars
 * between invisible marks, parse splits such a text and replaces unusable values, and arrivalFor
 * decides whether the result is a gift to us. Nothing is escaped on writing, so a recipient has to
 * pass validRecipient before its nick is put in a text.
 */
#include "state/economy/gifts.h"

#include "models/chat_message.h"
#include "state/people/contact_book_export.h"

namespace {

constexpr QChar kZeroWidthSpace(0x200B);
// A price field that is no number, or one no gift could cost, counts as this.
constexpr int kFallbackPrice = 30;
constexpr int kMaxPrice = 9999;

} // namespace

namespace Gifts {

const QList<Gift> &catalogue()
{
    static const QList<Gift> gifts{
        {1, QStringLiteral("Rosa"), QStringLiteral("🌹"), 50},
        {2, QStringLiteral("Estrella"), QStringLiteral("⭐"), 75},
        {3, QStringLiteral("Cupcake"), QStringLiteral("🧁"), 100},
        {4, QStringLiteral("Regalo"), QStringLiteral("🎁"), 120},
        {5, QStringLiteral("Diamante"), QStringLiteral("💎"), 250},
        {6, QStringLiteral("Trofeo"), QStringLiteral("🏆"), 200},
        {7, QStringLiteral("Mate"), QStringLiteral("🧉"), 60},
        {8, QStringLiteral("Varita Mágica"), QStringLiteral("✨"), 150},
        {9, QStringLiteral("Cohete"), QStringLiteral("🚀"), 300},
        {10, QStringLiteral("Avión de papel"), QStringLiteral("🛩\uFE0F"), 80},
        {11, QStringLiteral("Cámara"), QStringLiteral("📷"), 90},
        {12, QStringLiteral("Campana"), QStringLiteral("🔔"), 65},
        {13, QStringLiteral("Paraguas"), QStringLiteral("☂\uFE0F"), 55},
        {14, QStringLiteral("Fuego"), QStringLiteral("🔥"), 350},
        {15, QStringLiteral("Corazón"), QStringLiteral("❤\uFE0F"), 45},
        {16, QStringLiteral("Música"), QStringLiteral("🎵"), 70},
        {17, QStringLiteral("Sonrisa"), QStringLiteral("😊"), 40},
        {18, QStringLiteral("Bomba"), QStringLiteral("💣"), 400},
        {19, QStringLiteral("Mano"), QStringLiteral("✋"), 30},
        {20, QStringLiteral("Globo"), QStringLiteral("🎈"), 50},
        {21, QStringLiteral("Cerveza"), QStringLiteral("🍺"), 95},
        {22, QStringLiteral("Luna"), QStringLiteral("🌙"), 75},
        {23, QStringLiteral("Flor"), QStringLiteral("🌸"), 60},
        {24, QStringLiteral("Gato"), QStringLiteral("🐱"), 105},
        {25, QStringLiteral("Perro"), QStringLiteral("🐶"), 105},
        {26, QStringLiteral("Arcoíris"), QStringLiteral("🌈"), 115},
        {27, QStringLiteral("Brindis"), QStringLiteral("🥂"), 85},
        {28, QStringLiteral("Pastel"), QStringLiteral("🍰"), 130},
        {29, QStringLiteral("Corona"), QStringLiteral("👑"), 180},
        {30, QStringLiteral("Mariposa"), QStringLiteral("🦋"), 110},
        {31, QStringLiteral("Piojos"), QStringLiteral("🪲"), 10},
        {32, QStringLiteral("Erizo"), QStringLiteral("🦔"), 350},
    };
    return gifts;
}

Gift closing()
{
    // The id -1 lies outside the catalogue's 1 to 32, so it cannot be taken for a gift.
    return {-1, QString(), QString(), 0};
}

QString messageText(const Gift &gift, const QString &from, const QString &to)
{
    // A Mate reads "GIFT 🧉|Mate|60|from|to" between the marks. An empty recipient leaves a closing
    // bar, which parse reads back as a gift for everybody.
    return QString(kZeroWidthSpace) + QStringLiteral("GIFT ") + gift.emoji + u'|' + gift.name +
           u'|' + QString::number(gift.price) + u'|' + from + u'|' + to + kZeroWidthSpace;
}

std::optional<Parsed> parse(const QString &text)
{
    // The marks are dropped wherever they stand, so a text that lost them on the way still parses.
    const QString bare = QString(text).remove(kZeroWidthSpace).trimmed();
    if (!bare.startsWith(QLatin1String("GIFT ")))
        return std::nullopt;
    const QStringList fields = bare.split(u'|');
    // Four fields are enough: the recipient, the fifth, is optional and stays empty when absent.
    if (fields.size() < 4)
        return std::nullopt;
    Parsed p;
    // Skips the five characters of "GIFT ", which share the first field with the emoji.
    p.emoji = fields[0].mid(5).trimmed();
    if (p.emoji.isEmpty())
        p.emoji = QStringLiteral("🎁");
    p.name = fields[1];
    bool ok = false;
    const int price = fields[2].trimmed().toInt(&ok);
    // "250" is kept, while "abc", "-5" and "12000" all become 30. A number too large for an int
    // fails the conversion and ends there too.
    p.price = ok && price >= 0 && price <= kMaxPrice ? price : kFallbackPrice;
    p.sender = fields[3];
    if (fields.size() > 4)
        p.recipient = fields[4];
    return p;
}

std::optional<Parsed> arrivalFor(const ChatMessage &message, const QString &ownNick)
{
    // Without our own nick, neither an echo nor the recipient could be judged below.
    if (message.isSystem || message.isAction || ownNick.isEmpty())
        return std::nullopt;
    std::optional<Parsed> gift = parse(message.message);
    if (!gift)
        return std::nullopt;
    // The text names its sender; only the line's own sender may be it, or anyone could make
    // gifts from someone else appear.
    if (gift->sender.compare(message.nick, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Our own gift coming back (echo, another of our connections) is not received again.
    if (message.nick.compare(ownNick, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // Nicks are compared without regard to case; an empty recipient means everybody and passes.
    if (!gift->recipient.isEmpty() && gift->recipient.compare(ownNick, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return gift;
}

bool validRecipient(const QString &nick)
{
    // A bar, which IRC allows in nicks, would shift the fields after it, and parse would strip a
    // zero-width space, so the nick read would differ from the one written.
    return ContactBookExport::isSingleTokenNick(nick) && !nick.contains(u'|') && !nick.contains(QChar(0x200B));
}

QString missingNotice(const Gift &gift, int balance)
{
    // Each arg call fills the lowest-numbered marker left, so the calls must keep this order.
    return QStringLiteral("Necesitas %1 GP para %2 (tienes %3 GP)")
        .arg(gift.price)
        .arg(gift.name)
        .arg(balance);
}

} // namespace Gifts
