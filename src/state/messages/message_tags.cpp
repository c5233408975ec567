/*
 * Keeps the user's tags and their links to messages in two containers, m_tags and m_assignments,
 * each mirrored as compact JSON under its own preference key. The constructor fills both through
 * load(), and a replaced preference store clears and refills them. A change to the containers is
 * written back first and announced with changed() after that, so listeners find memory and store
 * in step. createAndAssign() builds on addTag() and assignTag(), in that order.
 */
#include "state/messages/message_tags.h"

#include "base/log.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>

// An absent description is written as JSON null, which fromJson() reads back as no description.
// The time keeps its milliseconds, and fromJson() must parse it with the same Qt::ISODateWithMs
// format.
QJsonObject MessageTag::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("color"), color},
        {QStringLiteral("description"), description ? QJsonValue(*description) : QJsonValue()},
        {QStringLiteral("createdAt"), createdAt.toString(Qt::ISODateWithMs)},
        {QStringLiteral("usageCount"), usageCount}};
}

// Checks every field before building the tag, so a caller gets a whole tag or none. The id, name,
// colour and creation time are required strings; description and usageCount may be absent, but not
// of a wrong type.
std::optional<MessageTag> MessageTag::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QLatin1String("id"));
    const QJsonValue name = json.value(QLatin1String("name"));
    const QJsonValue color = json.value(QLatin1String("color"));
    const QJsonValue description = json.value(QLatin1String("description"));
    const QJsonValue createdAt = json.value(QLatin1String("createdAt"));
    const QJsonValue usage = json.value(QLatin1String("usageCount"));
    if (!id.isString() || !name.isString() || !color.isString() || !createdAt.isString())
        return std::nullopt;
    if (!description.isUndefined() && !description.isNull() && !description.isString())
        return std::nullopt;
    if (!usage.isUndefined() && !usage.isDouble())
        return std::nullopt;
    const QDateTime created = QDateTime::fromString(createdAt.toString(), Qt::ISODateWithMs);
    if (!created.isValid())
        return std::nullopt;
    MessageTag tag;
    tag.id = id.toString();
    tag.name = name.toString();
    tag.color = color.toString();
    if (description.isString())
        tag.description = description.toString();
    tag.createdAt = created;
    // toInt() gives 0 for a number that is not whole, so 3 stays 3 while 2.5 counts as 0, like an
    // absent count.
    tag.usageCount = usage.isDouble() ? usage.toInt() : 0;
    return tag;
}

// The first call creates the store as a child of the state, where later calls find it; the parent
// also deletes it. The search stays with direct children, so a store nested deeper is not picked
// up.
MessageTagStore &MessageTagStore::of(AppState &state)
{
    if (auto *s = state.findChild<MessageTagStore *>(QString(), Qt::FindDirectChildrenOnly))
        return *s;
    return *new MessageTagStore(state.preferences(), &state);
}

MessageTagStore::MessageTagStore(PreferenceStore &preferences, QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    load();
    connect(&preferences, &PreferenceStore::replaced, this, [this] {
        // load() only adds to the containers, so without clearing them first the entries of the
        // replaced preferences would survive.
        m_tags.clear();
        m_assignments.clear();
        load();
        Q_EMIT changed();
    });
}

// Channel "#sala", nick "Ana" and time 1700000000000 give "#sala_Ana_1700000000000". Letter case
// is kept as it comes. The key is saved with the assignments, so another format would no longer
// find the stored ones.
QString MessageTagStore::messageTagKey(const ChatMessage &m)
{
    return m.channel + u'_' + m.nick + u'_' + QString::number(m.timestamp.millis());
}

// For example 0xFF6BCB77 becomes "#ff6bcb77", alpha first.
QString MessageTagStore::colorText(quint32 argb)
{
    return u'#' + QString::number(argb, 16);
}

QStringList MessageTagStore::tagsOf(const ChatMessage &message) const
{
    return m_assignments.value(messageTagKey(message));
}

void MessageTagStore::load()
{
    const QString tagsText = m_preferences.getString(QLatin1String(kTagsKey));
    if (!tagsText.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(tagsText.toUtf8());
        int skipped = 0;
        for (const QJsonValue &v : doc.array()) {
            const std::optional<MessageTag> tag =
                v.isObject() ? MessageTag::fromJson(v.toObject()) : std::nullopt;
            if (!tag) {
                ++skipped;
                continue;
            }
            // The first tag with an id wins. A later duplicate is dropped without counting as
            // damaged, which keeps ids unique in m_tags as addTag() does.
            if (std::none_of(m_tags.begin(), m_tags.end(),
                             [&](const MessageTag &t) { return t.id == tag->id; }))
                m_tags.append(*tag);
        }
        // Text that is not a JSON array gives an empty loop and is reported as one damaged entry;
        // otherwise the number is that of the skipped entries.
        if (!doc.isArray() || skipped > 0)
            TLOG(QStringLiteral("⚠️ [Etiquetas] %1 etiquetas dañadas ignoradas")
                     .arg(doc.isArray() ? skipped : 1));
    }
    const QString assignText = m_preferences.getString(QLatin1String(kAssignmentsKey));
    if (!assignText.isEmpty()) {
        // Unreadable text yields an empty object, so no assignments are loaded. The ids are not
        // checked against m_tags, so an assignment may name a tag that is not in the list.
        const QJsonObject obj = QJsonDocument::fromJson(assignText.toUtf8()).object();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (!it.value().isArray())
                continue;
            QStringList ids;
            for (const QJsonValue &id : it.value().toArray()) {
                if (id.isString() && !ids.contains(id.toString()))
                    ids.append(id.toString());
            }
            // A key is kept only with at least one id, the same rule unassignTag() follows when it
            // erases an emptied entry.
            if (!ids.isEmpty())
                m_assignments.insert(it.key(), ids);
        }
    }
}

void MessageTagStore::saveTags()
{
    QJsonArray list;
    for (const MessageTag &t : m_tags)
        list.append(t.toJson());
    m_preferences.setString(QLatin1String(kTagsKey),
                            QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

void MessageTagStore::saveAssignments()
{
    QJsonObject obj;
    for (auto it = m_assignments.constBegin(); it != m_assignments.constEnd(); ++it)
        obj.insert(it.key(), QJsonArray::fromStringList(*it));
    m_preferences.setString(QLatin1String(kAssignmentsKey),
                            QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}

bool MessageTagStore::addTag(const MessageTag &tag)
{
    if (std::any_of(m_tags.begin(), m_tags.end(),
                    [&](const MessageTag &t) { return t.id == tag.id; }))
        return false;
    m_tags.append(tag);
    saveTags();
    Q_EMIT changed();
    return true;
}

void MessageTagStore::assignTag(const ChatMessage &message, const QString &tagId)
{
    // operator[] inserts an empty list for a message without tags; the append below fills it at
    // once. The reference stays valid because m_assignments gets no other insertion while it is in
    // use.
    QStringList &ids = m_assignments[messageTagKey(message)];
    if (!ids.contains(tagId)) {
        ids.append(tagId);
        // Only a new assignment counts as a use. An id with no matching tag is still assigned, but
        // then no count rises and the tag list is not saved.
        for (MessageTag &t : m_tags) {
            if (t.id == tagId) {
                ++t.usageCount;
                saveTags();
                break;
            }
        }
    }
    saveAssignments();
    Q_EMIT changed();
}

void MessageTagStore::unassignTag(const ChatMessage &message, const QString &tagId)
{
    const QString key = messageTagKey(message);
    const auto it = m_assignments.find(key);
    if (it == m_assignments.end())
        return;
    it->removeAll(tagId);
    // Erasing ends the iterator's validity, so it must stay the last use of it.
    if (it->isEmpty())
        m_assignments.erase(it);
    saveAssignments();
    Q_EMIT changed();
}

std::optional<MessageTag> MessageTagStore::createAndAssign(const ChatMessage &message,
                                                           const QString &name, quint32 accentArgb)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    MessageTag tag;
    // The name "Trabajo" created at 1700000000000 gets the id "1700000000000_Trabajo".
    tag.id = QString::number(now.toMSecsSinceEpoch()) + u'_' + trimmed;
    tag.name = trimmed;
    tag.color = colorText(accentArgb);
    tag.createdAt = now;
    // The tag must be in m_tags before it is assigned, since assignTag() raises the count of the
    // listed tag. If the id is already taken, addTag() adds nothing and the existing tag is
    // assigned instead.
    addTag(tag);
    assignTag(message, tag.id);
    // The local tag still has a usage count of 0; the stored one was raised by assignTag(), so a
    // newly added tag is returned with 1.
    for (const MessageTag &t : m_tags) {
        if (t.id == tag.id)
            return t;
    }
    return tag;
}
