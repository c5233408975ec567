/*
 * Builds the ready-made warnings with the channel's name in place, and fills the placeholders of a
 * text handed to it.
 */
#include "state/moderation/moderation_templates.h"

namespace ModerationTemplates {

QList<ModerationTemplate> forChannel(const QString &channel)
{
    // U+FE0F asks for the emoji form of the sign before it; without it some fonts draw a plain
    // one.
    const QString warning = QStringLiteral("\u26A0\uFE0F ");
    return {
        {QStringLiteral("Aviso normas básicas"),
         warning + QStringLiteral("Recordamos que en ") + channel +
             QStringLiteral(" están prohibidos los insultos, el spam y el contenido NSFW. Por "
                            "favor, respetad las normas para mantener un buen ambiente.")},
        {QStringLiteral("Advertencia a usuario"),
         warning +
             QStringLiteral("Esta es una advertencia pública. Si se repiten las conductas que "
                            "van contra las normas de ") +
             channel + QStringLiteral(" podremos tomar medidas (mute/ban).")},
        {QStringLiteral("Solo español"),
         QStringLiteral("\U0001F310 Por favor, usad español en ") + channel +
             QStringLiteral(" para que todos podamos seguir la conversación.")},
        {QStringLiteral("No mayúsculas / flood"),
         warning + QStringLiteral("Evitemos escribir en MAYÚSCULAS o hacer flood en ") + channel +
             QStringLiteral(". Es molesto para el resto de usuarios.")},
    };
}

// Replaces each occurrence, in exact lower case: "$nick en $channel" with #sala and ana gives "ana
// en #sala", while "$Nick" stays as it is.
QString filled(const QString &text, const QString &channel, const QString &ownNick)
{
    QString out = text;
    out.replace(QLatin1String("$channel"), channel);
    out.replace(QLatin1String("$nick"), ownNick);
    return out;
}

} // namespace ModerationTemplates
