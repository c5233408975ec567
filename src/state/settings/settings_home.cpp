/*
 * Supplies the settings home with its rows and with small pieces of text and numbers for its
 * pages. The functions share no state and work from their arguments alone, so they can be called
 * in any order. The two highlight functions form a pair that turns the edit field's text into a
 * list and back.
 */
#include "state/settings/settings_home.h"

QList<SettingsHomeRow> settingsHomeRows()
{
    const QString later = QStringLiteral("Esta sección aún no está disponible en esta versión");
    // All four parameters are strings, so the compiler won't notice a swapped pair; the order is
    // key, icon, title, subtitle.
    auto row = [](QString key, QString icon, QString title, QString subtitle) {
        SettingsHomeRow r;
        r.key = std::move(key);
        r.icon = std::move(icon);
        r.title = std::move(title);
        r.subtitle = std::move(subtitle);
        return r;
    };
    // The order here is the order on screen. The loop below picks rows out by key, so a renamed
    // key has to be changed there too.
    QList<SettingsHomeRow> rows{
        row("format", "💬", "Formato de Mensajes",
            "Formato en canales y privados, hora, hilos y reacciones"),
        row("appearance", "🎨", "Apariencia", "Tema, colores, fuentes, tamaños y estilo del chat"),
        row("avatars", "🖼", "Avatares y Estado",
            "Avatar GIF global, generador SVG y mensaje de ausencia"),
        row("sounds", "🔔", "Sonidos y Notificaciones",
            "No molestar y sonidos para privados, menciones y entradas"),
        row("accessibility", "♿", "Accesibilidad", "Reducir animaciones y escala de texto"),
        row("simple", "🧓", "Modo Simple", "Interfaz ampliada y simplificada para uso fácil"),
        row("quick_replies", "⚡", "Respuestas rápidas", "Frases que puedes insertar con un clic"),
        row("backgrounds", "🏞", "Imágenes de Fondo por Canal",
            "Fondos personalizados para cada canal"),
        row("history", "🕘", "Historial de Mensajes",
            "Guardar y borrar historial de chats y privados"),
        row("contacts", "📒", "Libreta social", "Contactos, grupos, tags y notas privadas"),
        row("season", "🏆", "Temporada y logros", "Niveles, regalos y logros de la temporada"),
        row("privacy", "🔒", "Privacidad", "Privacidad y modo incógnito"),
        row("robots", "🤖", "Gestión de Robots",
            "Añadir robots y asignarles iconos personalizados"),
        row("role_icons", "🎭", "Configurar Emoticonos", "Personalizar emoticonos de roles"),
        row("backup", "💾", "Backup y Restauración", "Crear o restaurar backup de la aplicación"),
        row("cache", "🗄", "Cache", "Ver tamaño y limpiar datos temporales"),
        row("share", "📱", "Compartir app", "Código QR con el enlace para obtener Parlanet"),
    };
    static const QStringList built{"format",   "appearance",
                                   "sounds",   "accessibility", "simple",  "quick_replies",
                                   "history",  "contacts",      "privacy", "robots",
                                   "role_icons", "backup",  "cache",         "avatars",
                                   "backgrounds", "share", "season"};
    for (SettingsHomeRow &r : rows) {
        if (!built.contains(r.key))
            r.disabledReason = later;
        r.isSwitch = r.key == QLatin1String("simple");
        // A gap above "simple" and another above the row after it make the switch stand alone
        // between two groups.
        r.gapBefore = r.key == QLatin1String("simple") || r.key == QLatin1String("quick_replies");
    }
    return rows;
}

int sentMessagesCount(const QList<ChatMessage> &messages, const std::optional<QString> &ownNick)
{
    // An empty nick is treated like a missing one; otherwise messages with an empty nick would be
    // counted as the user's.
    if (!ownNick || ownNick->isEmpty())
        return 0;
    int n = 0;
    for (const ChatMessage &m : messages) {
        // With own nick "Ana", a message from "ana" doesn't count, and neither does a system line
        // that carries "Ana".
        if (m.nick == *ownNick && !m.isSystem)
            ++n;
    }
    return n;
}

QString cacheSizeText(std::optional<qint64> bytes)
{
    // 1048576 is 1024 * 1024. The division is done in double to keep the fraction: 5000 bytes give
    // 0.0048, shown as 0.00, and 10486 bytes show as 0.01.
    const double mib = double(bytes.value_or(0)) / 1048576.0;
    return QStringLiteral("Tamaño actual: ") + QString::number(mib, 'f', 2) + QStringLiteral(" MB");
}

// "hola, , qt," gives "hola" and "qt". Case and repeated words are kept as typed.
QStringList highlightsFromField(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u',')) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

// The space after each comma is trimmed off again by highlightsFromField(), so a list that came
// from the field survives the round trip. An entry that itself holds a comma would come back as
// two.
QString highlightsFieldText(const QStringList &highlights)
{
    return highlights.join(QStringLiteral(", "));
}

QString textScaleLabel(int index)
{
    static const QStringList labels{"Pequeño", "Normal", "Grande", "Muy grande"};
    // The range check comes first because QList::at() must not be given an index outside the list;
    // -1 or 4 gives an empty string.
    return index >= 0 && index < labels.size() ? labels.at(index) : QString();
}
