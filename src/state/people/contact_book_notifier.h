#pragma once

#include "state/app/state_notifier.h"
#include "state/people/contact.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class PreferenceStore;

struct ContactBookState
{
    QList<Contact> contacts; // stored order, new ones appended
    QStringList groups;      // creation order
    bool isLoading = false;
};

// The user's contact book, under the preferences "contacts_list" and "contact_groups" (JSON
// text). Edited only by the user. A stored contact that cannot be read is skipped and logged;
// a list that is not JSON at all is copied aside under "<key>_damaged" before anything
// overwrites it, so nothing the user had is lost.
class ContactBookNotifier : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kContactsKey = "contacts_list";
    static constexpr const char *kGroupsKey = "contact_groups";

    // The preference store must outlive this notifier. Loads at once.
    explicit ContactBookNotifier(PreferenceStore &preferences, QObject *parent = nullptr);

    const ContactBookState &value() const { return m_state; }
    const Contact *find(const QString &nick) const;

    void load();
    void save();

    void addContact(const Contact &contact);
    void updateContact(const Contact &contact);
    void removeContact(const QString &nick);
    void toggleFavorite(const QString &nick);
    void setGroup(const QString &nick, const std::optional<QString> &group);
    void addTag(const QString &nick, const QString &tag);
    void addGroup(const QString &name);
    // Adds every group and contact the book lacks in one change and one write; returns how
    // many contacts were offered (also those already in the book).
    int merge(const QStringList &groups, const QList<Contact> &contacts);

private:
    void publish(ContactBookState next, bool writeContacts, bool writeGroups);
    void saveGroups();
    qsizetype indexOf(const QString &nick) const;

    PreferenceStore &m_preferences;
    ContactBookState m_state;
};

// The user's private notes on nicks, under "user_private_notes_v1": lower-cased nick to text.
class PrivateNotesNotifier : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "user_private_notes_v1";

    explicit PrivateNotesNotifier(PreferenceStore &preferences, QObject *parent = nullptr);

    const QHash<QString, QString> &value() const { return m_notes; }
    QString note(const QString &nick) const { return m_notes.value(nick.toLower()); }

    void load();
    void save();
    // A text that is blank once trimmed removes the note; otherwise it is kept as typed.
    void setNote(const QString &nick, const QString &text);

private:
    PreferenceStore &m_preferences;
    QHash<QString, QString> m_notes;
};
