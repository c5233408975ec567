/*
 * Keeps the contact book and the private notes in memory and mirrors them to the preference store
 * as JSON text. An edit of the book copies the state, changes the copy and hands it to publish(),
 * which installs it, signals the change and writes the affected keys. Both classes load on
 * construction and again when the store signals that it was replaced. Nicks are matched in lower
 * case, whereas groups and tags are compared exactly.
 */
#include "state/people/contact_book_notifier.h"

#include "base/log.h"
#include "state/app/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// A stored text that does not decode at all is kept beside its key, once, so the next save
// cannot lose it.
void keepAside(PreferenceStore &prefs, const QString &key, const QString &text)
{
    const QString aside = key + QStringLiteral("_damaged");
    if (!prefs.contains(aside))
        prefs.setString(aside, text);
}

// A missing key gives an empty array, as nothing was ever stored; nullopt means the text was
// unreadable and has been put aside. Single elements are left for the caller to judge.
std::optional<QJsonArray> storedArray(PreferenceStore &prefs, const char *key)
{
    const QLatin1String k(key);
    if (!prefs.contains(k))
        return QJsonArray();
    const QString text = prefs.getString(k);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        TLOG(QStringLiteral("⚠️ [ContactBook] %1 ilegible, se guarda aparte: %2")
                 .arg(k, error.error != QJsonParseError::NoError
                             ? error.errorString()
                             : QStringLiteral("no es una lista")));
        keepAside(prefs, k, text);
        return std::nullopt;
    }
    return doc.array();
}

} // namespace

ContactBookNotifier::ContactBookNotifier(PreferenceStore &preferences, QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    load();
    // Connected after the first load. Each later replacement discards the book in memory in favour
    // of the stored one.
    connect(&preferences, &PreferenceStore::replaced, this, &ContactBookNotifier::load);
}

void ContactBookNotifier::load()
{
    // Listeners hear twice: first with the old entries marked as loading, then with the finished
    // state. The new lists grow in a local value, so a half-read book is never visible, and its
    // isLoading is false by default.
    m_state.isLoading = true;
    Q_EMIT changed();
    ContactBookState next;
    // An unreadable list leaves its half of the book empty, yet nothing is written here: the
    // stored text stays until the next save.
    if (const auto contacts = storedArray(m_preferences, kContactsKey)) {
        for (const QJsonValue &item : *contacts) {
            QString why = QStringLiteral("no es un objeto");
            std::optional<Contact> c =
                item.isObject() ? Contact::fromJson(item.toObject(), &why) : std::nullopt;
            // One bad entry costs only itself. A nick of spaces alone is skipped too, since
            // fromJson() accepts it.
            if (!c || c->nick.trimmed().isEmpty()) {
                TLOG(QStringLiteral("⚠️ [ContactBook] Contacto no válido omitido: %1")
                         .arg(why));
                continue;
            }
            next.contacts.append(std::move(*c));
        }
    }
    if (const auto groups = storedArray(m_preferences, kGroupsKey)) {
        for (const QJsonValue &g : *groups) {
            // A repeated group is dropped silently and the first position counts.
            if (g.isString() && !next.groups.contains(g.toString()))
                next.groups.append(g.toString());
            else if (!g.isString())
                TLOG(QStringLiteral("⚠️ [ContactBook] Grupo no válido omitido"));
        }
    }
    m_state = std::move(next);
    Q_EMIT changed();
}

// Writes the whole list each time, through the contact's own writer so that its key order is kept.
void ContactBookNotifier::save()
{
    m_preferences.setString(QLatin1String(kContactsKey),
                            QString::fromUtf8(Contact::toJsonArray(m_state.contacts)));
}

void ContactBookNotifier::saveGroups()
{
    m_preferences.setString(
        QLatin1String(kGroupsKey),
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(m_state.groups))
                              .toJson(QJsonDocument::Compact)));
}

// The assignment must come first, because listeners and both save methods read m_state. Listeners
// run before the write. The flags spare the key whose list did not change.
void ContactBookNotifier::publish(ContactBookState next, bool writeContacts, bool writeGroups)
{
    m_state = std::move(next);
    Q_EMIT changed();
    if (writeContacts)
        save();
    if (writeGroups)
        saveGroups();
}

// A linear search that gives the first match, or -1.
qsizetype ContactBookNotifier::indexOf(const QString &nick) const
{
    for (qsizetype i = 0; i < m_state.contacts.size(); ++i) {
        if (m_state.contacts.at(i).sameNick(nick))
            return i;
    }
    return -1;
}

// The pointer leads into the list held in m_state, so it must not be kept across a change to the
// book.
const Contact *ContactBookNotifier::find(const QString &nick) const
{
    const qsizetype i = indexOf(nick);
    return i < 0 ? nullptr : &m_state.contacts.at(i);
}

void ContactBookNotifier::addContact(const Contact &contact)
{
    // A known nick, in whatever case, makes this a no-op without signal or write; its stored
    // fields are not updated.
    if (indexOf(contact.nick) >= 0)
        return;
    ContactBookState next = m_state;
    next.contacts.append(contact);
    publish(std::move(next), true, false);
}

void ContactBookNotifier::updateContact(const Contact &contact)
{
    const qsizetype i = indexOf(contact.nick);
    if (i < 0)
        return;
    ContactBookState next = m_state;
    // The contact keeps its place in the list, but is replaced whole, including the spelling of
    // its nick. Indexing detaches the copied list, so m_state is untouched until publish().
    next.contacts[i] = contact;
    publish(std::move(next), true, false);
}

void ContactBookNotifier::removeContact(const QString &nick)
{
    ContactBookState next = m_state;
    // Removes all matches, as load() does not filter out repeated nicks. The signal and the write
    // follow even if there was none.
    next.contacts.removeIf([&](const Contact &c) { return c.sameNick(nick); });
    publish(std::move(next), true, false);
}

void ContactBookNotifier::toggleFavorite(const QString &nick)
{
    // The changed copy is complete before updateContact() replaces the state that c points into.
    if (const Contact *c = find(nick))
        updateContact(c->withFavorite(!c->isFavorite));
}

void ContactBookNotifier::setGroup(const QString &nick, const std::optional<QString> &group)
{
    if (const Contact *c = find(nick))
        updateContact(c->withGroup(group));
}

void ContactBookNotifier::addTag(const QString &nick, const QString &tag)
{
    const Contact *c = find(nick);
    // The comparison is exact: IRC and irc can stand side by side, while adding IRC twice does
    // nothing.
    if (!c || c->tags.contains(tag))
        return;
    QStringList tags = c->tags;
    tags.append(tag);
    updateContact(c->withTags(tags));
}

void ContactBookNotifier::addGroup(const QString &name)
{
    if (m_state.groups.contains(name))
        return;
    ContactBookState next = m_state;
    next.groups.append(name);
    publish(std::move(next), false, true);
}

// Entries already in the book win: an offered contact with a known nick is ignored, not blended
// in. With Ana in the book, offering ANA, Leo and leo adds Leo alone and returns 3.
int ContactBookNotifier::merge(const QStringList &groups, const QList<Contact> &contacts)
{
    ContactBookState next = m_state;
    bool groupsChanged = false;
    for (const QString &g : groups) {
        if (!next.groups.contains(g)) {
            next.groups.append(g);
            groupsChanged = true;
        }
    }
    bool contactsChanged = false;
    for (const Contact &c : contacts) {
        // Looks in the growing copy rather than in m_state, so a nick repeated within the offered
        // list is added once.
        const bool known = std::any_of(next.contacts.cbegin(), next.contacts.cend(),
                                       [&](const Contact &k) { return k.sameNick(c.nick); });
        if (!known) {
            next.contacts.append(c);
            contactsChanged = true;
        }
    }
    // When nothing is new, there is neither a signal nor a write.
    if (groupsChanged || contactsChanged)
        publish(std::move(next), contactsChanged, groupsChanged);
    return int(contacts.size());
}

PrivateNotesNotifier::PrivateNotesNotifier(PreferenceStore &preferences, QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    load();
    connect(&preferences, &PreferenceStore::replaced, this, [this] {
        // Cleared first because load() returns early on an empty or unreadable text and would
        // leave the old notes standing. The signal after it covers those cases, so a successful
        // reload signals twice.
        m_notes.clear();
        load();
        Q_EMIT changed();
    });
}

void PrivateNotesNotifier::load()
{
    const QString text = m_preferences.getString(QLatin1String(kKey));
    if (text.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        TLOG(QStringLiteral("⚠️ [PrivateNotes] Notas ilegibles, se guardan aparte"));
        keepAside(m_preferences, QLatin1String(kKey), text);
        return;
    }
    QHash<QString, QString> notes;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue v = it.value();
        // Keys are lowered to match the lookup in note(). A value that is not text is kept as its
        // JSON form: 42 becomes [42], and cutting the brackets leaves the text 42.
        notes.insert(it.key().toLower(),
                     v.isString() ? v.toString()
                                  : QString::fromUtf8(
                                        QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
                                        .mid(1)
                                        .chopped(1));
    }
    m_notes = std::move(notes);
    Q_EMIT changed();
}

// QJsonObject orders its keys, so the same notes give the same text whatever order the hash
// yields.
void PrivateNotesNotifier::save()
{
    QJsonObject o;
    for (auto it = m_notes.cbegin(); it != m_notes.cend(); ++it)
        o.insert(it.key(), it.value());
    m_preferences.setString(QLatin1String(kKey),
                            QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void PrivateNotesNotifier::setNote(const QString &nick, const QString &text)
{
    QHash<QString, QString> next = m_notes;
    if (text.trimmed().isEmpty())
        next.remove(nick.toLower());
    else
        next.insert(nick.toLower(), text);
    // Installed before the signal and the write, since both depend on m_notes. They happen even
    // when the note did not change.
    m_notes = std::move(next);
    Q_EMIT changed();
    save();
}
