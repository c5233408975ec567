/*
 * Keeps the phrases in memory for reading and in the preferences for good. An edit changes
 * m_phrases, then writes the whole list, then emits changed(). That order matters: if the
 * preference store reports the write back, the handler in the constructor reads an equal list and
 * stays silent, so the edit is not announced twice.
 */
#include "state/composer/quick_reply_store.h"

#include "state/app/preference_store.h"

#include <algorithm>

QuickReplyStore::QuickReplyStore(PreferenceStore *preferences, QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    // Without a preference store the phrases live in memory only; stored() must not be reached
    // then, as it uses the pointer unchecked.
    if (!m_preferences)
        return;
    m_phrases = stored();
    // A restored backup brings its own list.
    connect(m_preferences, &PreferenceStore::changed, this, [this](const QString &key) {
        if (key != QLatin1String(kKey))
            return;
        QStringList phrases = stored();
        if (phrases == m_phrases)
            return;
        m_phrases = std::move(phrases);
        Q_EMIT changed();
    });
}

QStringList QuickReplyStore::stored() const
{
    // A stored entry that is blank is not a phrase.
    QStringList out;
    for (const QString &phrase : m_preferences->getStringList(QString::fromLatin1(kKey))) {
        if (!phrase.trimmed().isEmpty())
            out.append(phrase.trimmed());
    }
    return out;
}

void QuickReplyStore::add(const QString &phrase)
{
    const QString trimmed = phrase.trimmed();
    if (trimmed.isEmpty())
        return;
    m_phrases.append(trimmed);
    save();
    Q_EMIT changed();
}

void QuickReplyStore::removeAt(int index)
{
    if (index < 0 || index >= m_phrases.size())
        return;
    m_phrases.removeAt(index);
    save();
    Q_EMIT changed();
}

void QuickReplyStore::save()
{
    if (m_preferences)
        m_preferences->setStringList(QString::fromLatin1(kKey), m_phrases);
}

InsertedPhrase insertPhrase(const QString &text, int anchor, const QString &phrase)
{
    // Anchor 9 in a text of 4 units becomes 4 and the phrase goes to the end; a negative anchor
    // puts it at the front.
    const int at = std::clamp(anchor, 0, int(text.size()));
    return {text.left(at) + phrase + text.mid(at), at + int(phrase.size())};
}
