#pragma once

#include "models/chat_message.h"
#include "state/app/state_notifier.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <optional>

class AppState;
class PreferenceStore;

// A label of the user's own for channel messages; kept only on this device.
struct MessageTag
{
    QString id; // creation time in ms, "_", the name
    QString name;
    QString color; // "#" and the ARGB value in lower-case hexadecimal
    std::optional<QString> description;
    QDateTime createdAt;
    int usageCount = 0;

    QJsonObject toJson() const;
    // None for an entry with a missing or mistyped field.
    static std::optional<MessageTag> fromJson(const QJsonObject &json);
    bool operator==(const MessageTag &) const = default;
};

// The tags ("message_tags") and which message holds which ("message_tag_assignments", message
// key -> tag ids in the order assigned). A damaged entry is skipped on load, so a later save
// never empties the store.
class MessageTagStore : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kTagsKey = "message_tags";
    static constexpr const char *kAssignmentsKey = "message_tag_assignments";

    static MessageTagStore &of(AppState &state);
    explicit MessageTagStore(PreferenceStore &preferences, QObject *parent = nullptr);

    // channel "_" nick "_" time in ms.
    static QString messageTagKey(const ChatMessage &message);
    // "#" + the colour's ARGB in lower-case hex.
    static QString colorText(quint32 argb);

    const QList<MessageTag> &tags() const { return m_tags; }
    const QHash<QString, QStringList> &assignments() const { return m_assignments; }
    QStringList tagsOf(const ChatMessage &message) const;

    // False when a tag with that id exists already.
    bool addTag(const MessageTag &tag);
    // A first assignment raises the tag's usage count; a repeated one changes nothing.
    void assignTag(const ChatMessage &message, const QString &tagId);
    // The count is not lowered; the key goes with its last tag.
    void unassignTag(const ChatMessage &message, const QString &tagId);
    // "Crear y asignar": the trimmed name as a new tag assigned to the message. None for a
    // blank name.
    std::optional<MessageTag> createAndAssign(const ChatMessage &message, const QString &name,
                                              quint32 accentArgb);

private:
    void load();
    void saveTags();
    void saveAssignments();
    PreferenceStore &m_preferences;
    QList<MessageTag> m_tags;
    QHash<QString, QStringList> m_assignments;
};
