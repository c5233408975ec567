/*
 * Supplies the translated line for a chat row and asks for the translation in the background when
 * there is none yet. lineFor reads the translator's cache as rows are drawn; on a miss it queues
 * one request, whose end emits changed so that the rows call lineFor again and find the answer.
 * m_inFlight and m_givenUp hold the trimmed texts that must not be requested again.
 */
#include "state/messages/auto_translation.h"

#include "services/web/message_translator.h"
#include "state/chat/chat_view_state.h"

#include <QTimer>

AutoTranslation::AutoTranslation(MessageTranslator &translator,
                                 const AutoTranslateChannels &channels, QObject *parent)
    : QObject(parent)
    , m_translator(translator)
    , m_channels(channels)
{}

bool AutoTranslation::isCandidate(const ChatMessage &message, bool isOwn)
{
    const QString text = message.message.trimmed();
    // The length is that of the trimmed text, so " ok " counts 2 and is left alone.
    return !isOwn && !message.isSystem && !message.isAction && message.channel.startsWith(u'#') &&
           text.size() >= 3 && !text.startsWith(u'.') && !text.startsWith(u'!');
}

std::optional<QString> AutoTranslation::lineFor(const ChatMessage &message, bool isOwn)
{
    if (!isCandidate(message, isOwn) || !m_channels.isEnabled(message.channel))
        return std::nullopt;
    const QString text = message.message.trimmed();
    // The cache has three answers: no entry, an entry without a translation, and a translation.
    // The second shows nothing and is not asked for again.
    if (const auto cached = m_translator.cached(text)) {
        if (*cached && !(*cached)->isEmpty())
            return QStringLiteral("[Traducido de ") + message.nick + QStringLiteral("]: ") +
                   **cached;
        return std::nullopt;
    }
    if (!m_inFlight.contains(text) && !m_givenUp.contains(text)) {
        // Marked before the timer fires, so a redraw in between, or the same text from someone
        // else, does not queue a second request.
        m_inFlight.insert(text);
        // After the frame that drew the row.
        QTimer::singleShot(0, this, [this, text] {
            m_translator.translateToSpanish(text, this, [this, text](std::optional<QString>, bool) {
                m_inFlight.remove(text);
                if (m_translator.cached(text))
                    return Q_EMIT changed();
                // Dropped from the translator's full queue in a burst: not asked again, or a
                // flood of lines would keep the service busy redrawing itself.
                if (m_givenUp.size() >= kMaxGivenUp)
                    m_givenUp.clear();
                // The set is emptied at 1000 entries before this insert, so it never grows past
                // 1000.
                m_givenUp.insert(text);
            });
        });
    }
    return std::nullopt;
}

void AutoTranslation::clear()
{
    // Both stores are emptied before changed is emitted, as the redraw it causes must find them
    // empty to ask again. m_inFlight stays, because running requests remove their own entries.
    m_translator.clearCache();
    m_givenUp.clear();
    Q_EMIT changed();
}
