#pragma once

#include <QList>
#include <QString>
#include <optional>

struct ChatMessage;

// One gift of the fixed catalogue; its price is in GP.
struct Gift
{
    int id = 0;
    QString name;
    QString emoji;
    int price = 0;
    bool operator==(const Gift &) const = default;
};

namespace Gifts {

// The 32 gifts in catalogue order (ids 1 to 32).
const QList<Gift> &catalogue();
// The gift panel offers the first ones only.
inline constexpr int kPanelCount = 16;
// What the panel reports when it is closed.
Gift closing();

// U+200B "GIFT <emoji>|<name>|<price>|<from>|<to>" U+200B, the form every client reads.
QString messageText(const Gift &gift, const QString &from, const QString &to);

// A gift message's fields; none when the text is not one.
struct Parsed
{
    QString emoji;
    QString name;
    int price = 0;
    QString sender;
    QString recipient; // empty: for everybody in the conversation
};
std::optional<Parsed> parse(const QString &text);

// The gift an incoming line gives us: for us (to our nick or to everybody), sent by the very
// nick that wrote the line, and not our own line coming back. None otherwise.
std::optional<Parsed> arrivalFor(const ChatMessage &message, const QString &ownNick);

// A nick the gift's text can carry: one token, no field separator.
bool validRecipient(const QString &nick);

// "Necesitas 60 GP para Mate (tienes 50 GP)"
QString missingNotice(const Gift &gift, int balance);

} // namespace Gifts
