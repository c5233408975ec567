#pragma once

#include "screens/chat/chat_colours.h"
#include "services/irc/irc_records.h"
#include "state/people/channel_browser.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QSet>
#include <optional>

class IRCService;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The "/list" answer: one row per channel in the server's order; a row joins its channel.
class ChannelListDialog : public QDialog
{
    Q_OBJECT
public:
    ChannelListDialog(const QList<ChannelListEntry> &entries, const std::optional<QString> &pattern,
                      const ChatColours &colours, QWidget *parent = nullptr);
    QStringList shownRows() const;
    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    void joinRequested(const QString &channel);

private:
    QListWidget *m_list = nullptr;
    QString m_empty;
};

// The browser's cards, drawn by a delegate so that thousands of channels stay quick.
class ChannelCardModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { UsersRole = Qt::UserRole + 1, TopicRole, OfficialRole, JoinedRole };
    using QAbstractListModel::QAbstractListModel;
    // joined: the lower-cased names of the channels the user is in.
    void setEntries(const QList<ChannelListEntry> &entries, const QSet<QString> &joined = {});
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    bool isJoined(const ChannelListEntry &e) const
    {
        return m_joined.contains(e.channel.toLower());
    }
    QList<ChannelListEntry> m_entries;
    QSet<QString> m_joined;
};

// "Lista de Canales": the network's channels from a LIST, searched and sorted; a card joins its
// channel, a field joins one typed by hand.
class ChannelListBrowser : public QDialog
{
    Q_OBJECT
public:
    ChannelListBrowser(IRCService &service, const ChatColours &colours, QWidget *parent = nullptr);

    const ChannelBrowserList &list() const { return m_list; }
    bool isLoading() const { return m_request->isLoading(); }
    QString countText() const;
    QString bodyText() const; // the loading or empty text on show, else empty
    QLineEdit *searchField() const { return m_search; }
    QPushButton *sortButton(ChannelListSortColumn column) const;
    QToolButton *refreshButton() const { return m_refresh; }
    QPushButton *manualJoinButton() const { return m_manual; }
    QListView *cards() const { return m_cards; }
    void load();

Q_SIGNALS:
    void joinRequested(const QString &channel);

private:
    void refresh();
    void join(const QString &name);
    void openManualJoin();

    IRCService &m_service;
    ChatColours m_colours;
    ChannelBrowserList m_list;
    ChannelListRequest *m_request;
    ChannelCardModel *m_model;
    QLabel *m_count;
    QList<QPushButton *> m_sorts;
    QToolButton *m_refresh;
    QLineEdit *m_search;
    QPushButton *m_manual;
    QStackedWidget *m_body;
    QLabel *m_bodyText;
    QListView *m_cards;
};

// "Unirse a Canal" of the browser: one field; the name gets its "#" and is lower-cased.
class BrowserJoinDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BrowserJoinDialog(QWidget *parent = nullptr);
    QLineEdit *field() const { return m_name; }

Q_SIGNALS:
    void joinRequested(const QString &channel);

private:
    QLineEdit *m_name;
};
