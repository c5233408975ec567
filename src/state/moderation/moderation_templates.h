#pragma once

#include <QList>
#include <QString>

// The ready-made public warnings a channel moderator puts into the chat input; nothing is sent
// by choosing one.
struct ModerationTemplate
{
    QString title;
    QString text;
    bool operator==(const ModerationTemplate &) const = default;
};

namespace ModerationTemplates {

// The four warnings, in the order the dialog lists them, with the channel's name written in.
QList<ModerationTemplate> forChannel(const QString &channel);

// The text as it goes into the input: "$channel" and "$nick" replaced.
QString filled(const QString &text, const QString &channel, const QString &ownNick);

} // namespace ModerationTemplates
