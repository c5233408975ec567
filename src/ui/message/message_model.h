#pragma once

#include "models/chat_message.h"
#include "state/account/nick_service_replies.h"
#include "state/messages/message_grouping.h"
#include "state/messages/message_row_values.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class MessageRowLayout;

// The thread facts of a row: the message it answers, when the list holds it, and how many
// answer it. Shown only where threads are on (private chats always).
struct MessageThreadInfo
{
    QString quoteNick; // empty: no quote card
    QString quoteText; // cut to 80 characters and "..."
    bool quoteEdited = false;
    bool quotePinned = false;
    int replyCount = 0;
    bool operator==(const MessageThreadInfo &) const = default;
};

// One row of the list: the message, its grouping facts and the values the row shows, with the
// layout last built for it (kept while the row, the width and the style stay the same).
struct MessageRowItem
{
    MessageRowItem(ChatMessage m, MessageGroupInfo g, QString k)
        : message(std::move(m))
        , group(std::move(g))
        , key(std::move(k))
    {}

    ChatMessage message;
    MessageGroupInfo group;
    QString key; // stable identity: the message id, else conversation, nick, text and time
    MessageRowValues values;
    bool mentionsUser = false;
    MessageThreadInfo thread;
    // A registration notice of the nick service drawn as its card.
    std::optional<NickServiceReplies::Card> card;

    mutable std::shared_ptr<const MessageRowLayout> layout;
    mutable int layoutWidth = -1;
    mutable quint64 layoutGeneration = 0;
    // The height the view was given without a layout at its width, -1 when it was the real one.
    mutable int estimatedHeight = -1;

    bool sameContent(const MessageRowItem &other) const
    {
        return group == other.group && mentionsUser == other.mentionsUser &&
               message == other.message;
    }
};

// The messages of one conversation, oldest first, as list rows. setMessages() works out what
// changed against the rows it holds (rows added at the end or the start, rows replaced, the
// oldest dropped) so unchanged rows keep their identity and their layout.
class MessageModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, HiddenRole };

    explicit MessageModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Messages in time order; duplicates by key are dropped.
    void setMessages(const QList<ChatMessage> &messages);
    // Messages for the newest end, in time order: a message already held among the newest
    // rows moves to its place among them, the others are added. Only the new rows and the
    // trailing run of system lines before them are worked out again. Anything else (a held
    // message above those rows, a message older than the rows kept) goes the way of
    // setMessages.
    void appendMessages(const QList<ChatMessage> &messages);
    // Removes the rows of `messages`; false, and nothing changed, when those it holds are not
    // next to each other.
    bool dropRows(const QList<ChatMessage> &messages);
    // Replaces everything at once (a conversation switch): one reset, no diff.
    void resetMessages(const QList<ChatMessage> &messages);
    const QList<ChatMessage> &messages() const { return m_messages; }

    // The own nick, the conversation record, the theme and settings: every row is worked out
    // again and every layout is rebuilt.
    // With rebuildRows false the rows are left for a reset that follows.
    void setContext(const MessageRowContext &context, bool rebuildRows = true);
    const MessageRowContext &context() const { return m_context; }
    // Where rows read the conversation's record when they are worked out, instead of a copy
    // of the context's: a big channel is never copied, and a row made later reads the record
    // as it is then.
    void setRecordSource(std::function<const ChatChannel *()> source);
    // Rows whose sender's sign or robot mark changed in the record are worked out again; true
    // when any was.
    bool refreshSenders();

    // Changes whenever the rows must be laid out again (context, style).
    quint64 generation() const { return m_generation; }
    void bumpGeneration();

    const MessageRowItem *item(int row) const;
    static const MessageRowItem *itemAt(const QModelIndex &index);

Q_SIGNALS:
    // Rows were added, removed or changed size: the view lays them out again.
    void rowsChangedSize();
    // A row of the user's own joined the newest end: the view brings that end into view.
    void ownRowAppended();

private:
    // Works out every row's thread facts again; rows whose facts changed are laid out again.
    void updateThreads(bool notify);
    // Works out which rows are the nick service's registration cards.
    void updateCards(bool notify);
    QList<MessageGroupInfo> groupInfo(const QList<ChatMessage> &messages) const;
    // The first row of the run of system lines just above `row` (`row` when none).
    qsizetype systemRunStart(qsizetype row) const;
    // Gives rows [from, to) their groups from `groups` (which starts at row `context`), their
    // layout dropped where a group changed; widens [changedFirst, changedLast] to those rows.
    void applyGroups(const QList<MessageGroupInfo> &groups, qsizetype context, qsizetype from,
                     qsizetype to, int &changedFirst, int &changedLast);
    QList<MessageRowItem> buildItems(const QList<ChatMessage> &messages) const;
    MessageRowItem makeItem(const ChatMessage &message, const MessageGroupInfo &group,
                            const QString &key = QString()) const;

    // The record rows are worked out with, for the length of one change.
    class RecordScope;

    void rememberKeys();

    QList<ChatMessage> m_messages;
    QSet<QString> m_keys; // of m_items
    bool m_anyReply = false; // some row answers another: threads are worked out on append
    QList<MessageRowItem> m_items;
    // The rows of the previous conversation, freed once the event loop is idle: a switch
    // should not wait for a thousand layouts to be torn down.
    QList<MessageRowItem> m_retired;
    MessageRowContext m_context;
    // Kept alive while the model may point into it (without a record source).
    std::shared_ptr<ChatChannel> m_record;
    std::function<const ChatChannel *()> m_recordSource;
    // What the rows were worked out with, by sender as written.
    mutable QHash<QString, SenderRecordFacts> m_senderFacts;
    quint64 m_generation = 1;
    bool m_anyCard = false;
};
