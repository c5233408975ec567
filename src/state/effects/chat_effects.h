#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The playful effects another user can send us (a kiss, a buzz, a slap...): what the overlay
// shows for each key the IRC service reports.
struct ChatEffect
{
    QString key;
    QString emoji;
    QString text; // shown after the sender's nick
    quint32 colour = 0xFFFF4081;
    QStringList particles;
    bool shake = false;
    QString caption; // under the emoji (a gift's name); empty for most
};

namespace ChatEffects {

// None for an unknown key (and for "money", which has no effect).
std::optional<ChatEffect> effectFor(const QString &key);
// "<sender> <text>", plain text.
QString line(const QString &sender, const ChatEffect &effect);
// A gift received: its emoji, its name under it, "<sender> te ha enviado un regalo!".
ChatEffect gift(const QString &emoji, const QString &name);

} // namespace ChatEffects
