/*
 * Builds the dialog's lines afresh on each call from the struct's fields: a fixed block, the
 * channels, then the commands.
 */
#include "state/composer/translator_status.h"

QList<TranslatorStatus::Line> TranslatorStatus::lines() const
{
    using Kind = Line::Kind;
    QList<Line> out{
        {Kind::text, QStringLiteral("Idioma destino: Español")},
        {Kind::text, QStringLiteral("Mínimo caracteres: 3")},
        {Kind::text, QStringLiteral("Mensajes en caché: %1").arg(cachedMessages)},
        {Kind::gap, QStringLiteral("12")},
        {Kind::heading, QStringLiteral("Canales activados:")},
    };
    // Lowered to match the channels, which are already lower-cased, since the comparison below
    // minds case: a target "#Cafe" marks "#cafe".
    const QString current = currentTarget.value_or(QString()).toLower();
    for (const QString &channel : channels) {
        out.append(
            {Kind::text, QStringLiteral("  • ") + channel +
                             (channel == current ? QStringLiteral(" (actual)") : QString())});
    }
    // Keeps the channels heading from standing over nothing.
    if (channels.isEmpty())
        out.append({Kind::text, QStringLiteral("Ninguno")});
    out.append({Kind::gap, QStringLiteral("16")});
    out.append({Kind::heading, QStringLiteral("Comandos:")});
    // The literals hold accented letters, so they are read as UTF-8.
    for (const char *command :
         {"/traducir [on|off] - Activar/desactivar en canal actual", "/tradstatus - Ver estado",
          "/tradtest <texto> - Probar traducción", "/tradeclear - Limpiar caché"})
        out.append({Kind::small, QString::fromUtf8(command)});
    return out;
}
