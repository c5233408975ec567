#pragma once

#include "screens/chat/chat_colours.h"
#include "screens/chat/entry_list_model.h"
#include "state/chat/member_list.h"

#include <QListView>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

class MemberListModel : public EntryListModel<MemberListEntry>
{
public:
    using EntryListModel::EntryListModel;

    QVariant data(const QModelIndex &index, int role) const override;
};

// What the member rows need besides the entry.
struct MemberRowContext
{
    QString ownNick;
    std::optional<int> ownColourIndex;
    QString ownAuraEmoji;
};

// The right panel: header with the member count, the search field and the members by role.
class MemberPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MemberPanel(QWidget *parent = nullptr);

    void setColours(const ChatColours &colours);
    // memberCount: the channel's members, whatever the filter.
    void setMembers(const QList<MemberListEntry> &entries, int memberCount,
                    const MemberRowContext &context);
    QString filter() const;
    void clearFilter();
    MemberListModel *model() const { return m_model; }
    QListView *list() const { return m_list; }

Q_SIGNALS:
    void filterChanged(const QString &text);
    void hideRequested();
    void settingsRequested();
    void memberActivated(const QString &nick);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChatColours m_colours;
    QWidget *m_header;
    QLabel *m_title;
    QLabel *m_count;
    QToolButton *m_hide;
    QToolButton *m_settings;
    QWidget *m_searchRow;
    QLineEdit *m_search;
    QToolButton *m_clear;
    QStackedWidget *m_stack;
    QListView *m_list;
    QLabel *m_empty;
    MemberListModel *m_model;
    class MemberDelegate *m_delegate;
};
