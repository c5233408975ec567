#pragma once

#include "state/app/state_notifier.h"

#include <QStringList>

class PreferenceStore;

// The phrases the user keeps to insert with one click, in the order they were added, kept as
// the string list "quick_replies" and written whole after every change. Duplicates are kept;
// every phrase is trimmed and not empty.
class QuickReplyStore : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "quick_replies";

    // The preference store must outlive this one; the list is read from it at once, and again
    // when the key changes underneath (a restored backup).
    explicit QuickReplyStore(PreferenceStore *preferences, QObject *parent = nullptr);

    const QStringList &value() const { return m_phrases; }

    // Nothing for a phrase that is empty once trimmed.
    void add(const QString &phrase);
    // Nothing for a position outside the list.
    void removeAt(int index);

private:
    void save();
    QStringList stored() const;

    PreferenceStore *m_preferences = nullptr;
    QStringList m_phrases;
};

// The composer text with a phrase put in at the selection's anchor (clamped to the text; a
// selection is not replaced), and the caret right after the phrase.
struct InsertedPhrase
{
    QString text;
    int caret = 0;
};
InsertedPhrase insertPhrase(const QString &text, int anchor, const QString &phrase);
