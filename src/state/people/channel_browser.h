#pragma once

#include "services/irc/irc_records.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class IRCService;

enum class ChannelListSortColumn { users, name, topic };

// The channel browser's list: the entries of the last LIST, the search and the order. Sort ties
// keep the server's order. Plain data; the load below fills it.
class ChannelBrowserList
{
public:
    static constexpr qsizetype kMaxEntries = 20000;

    // A real channel: trimmed, two characters or more, "#" first, not a server placeholder.
    static bool isListedChannel(const ChannelListEntry &entry);
    static bool matchesSearch(const ChannelListEntry &entry, const QString &query);
    // A LIST topic as text: IRC codes removed, and the channel modes some servers put first
    // ("[+nt] ...") left out.
    static QString plainTopic(const QString &topic);

    // Keeps the listed entries (at most kMaxEntries, topics made plain) and re-applies search
    // and order.
    void setEntries(const QList<ChannelListEntry> &entries);
    void setSearch(const QString &text);
    // The same column again flips the direction; another column sorts it downwards.
    void toggleSort(ChannelListSortColumn column);

    const QList<ChannelListEntry> &all() const { return m_all; }
    const QList<ChannelListEntry> &shown() const { return m_shown; }
    ChannelListSortColumn sortColumn() const { return m_column; }
    bool ascending() const { return m_ascending; }
    QString search() const { return m_search; }

    QString countText() const;
    // What a card's button says and does: a channel the user is in already is only opened.
    static QString cardActionLabel(bool joined);
    static QString cardActionTip(const QString &channel, bool joined);
    // What the body says when no entry is shown.
    QString emptyText() const;

private:
    void apply();

    QList<ChannelListEntry> m_all;
    QStringList m_lowerName; // parallel to m_all
    QStringList m_lowerTopic;
    QList<ChannelListEntry> m_shown;
    ChannelListSortColumn m_column = ChannelListSortColumn::users;
    bool m_ascending = false;
    QString m_search;
};

// One LIST on its way. LIST answers come in the order asked, so the oldest waiting request
// takes each answer; a request that goes first leaves its place to the next.
class ChannelListRequest : public QObject
{
    Q_OBJECT
public:
    explicit ChannelListRequest(IRCService &service, QObject *parent = nullptr);
    ~ChannelListRequest() override;

    // Sends "LIST" (or "LIST <pattern>"); a line that cannot go out gives failed() on the next
    // turn. While one answer is awaited, starting again sends nothing more.
    void start(const std::optional<QString> &pattern = std::nullopt);
    bool isLoading() const { return m_waiting; }

    // The answer for this request (the service's queue calls it).
    void deliver(const QList<ChannelListEntry> &entries);
    // The connection went before the answer.
    void lose();

Q_SIGNALS:
    void ready(const QList<ChannelListEntry> &entries);
    void failed(const QString &notice);

private:
    IRCService &m_service;
    bool m_waiting = false;
};
