#pragma once

#include "screens/chat/chat_colours.h"
#include "screens/chat/entry_list_model.h"
#include "state/chat/member_list.h"
#include "state/messages/role_badges.h"

#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QListView>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

class MemberListModel : public EntryListModel<MemberListEntry>
{
public:
    using EntryListModel::EntryListModel;

    QVariant data(const QModelIndex &index, int role) const override;

    // Whether a nick is in the open channel's video conference; unset: nobody is.
    std::function<bool(const QString &)> inConference;

protected:
    bool sameSize(const MemberListEntry &a, const MemberListEntry &b) const override
    {
        return a.kind == b.kind;
    }
};

// A badge word as a member row shows it in `room` pixels: whole, cut with an ellipsis while
// a few of its letters still read, or left out (empty) when only a stub would: the role still
// reads in the group's header and on the avatar.
QString shownBadgeWord(const QString &word, const QFontMetrics &metrics, int room);

// A member's name line as a row lays it out, in the row's coordinates: the nick and its
// badge words as shown, and where the line ends against where the row's buttons begin.
struct MemberNameLine
{
    bool headphones = false;
    int nickX = 0;
    QString nick;
    int nickWidth = 0;
    int cameraX = -1;          // the conference's camera; -1: not in it
    int conferenceTextX = -1;  // its words; -1: no room for them
    QList<std::pair<QString, QRectF>> words;
    int trailingX = 0;         // where the aura, gender and mode signs start
    int end = 0;               // where the last of them ends
    int limit = 0;             // where the kiss and buzz buttons or the role icon begin
};

// What the member rows need besides the entry.
struct MemberRowContext
{
    QString ownNick;
    std::optional<int> ownColourIndex;
    QString ownAura = QStringLiteral("none"); // the own aura's name
    bool ownLetterColours = false; // the own name in its rainbow letters
    // Another member's published look, by nick; unset: none known.
    std::function<std::optional<MemberProfileLook>(const QString &)> profileLook;
    std::optional<QString> ownGender; // as stored
    // The stored profile gender of another member, by lower-cased nick; unset: none known.
    std::function<std::optional<QString>(const QString &)> profileGender;
    RoleBadges roleIcons;
    // Whether a member is in the open channel's video conference, read as the rows paint;
    // unset: nobody is.
    std::function<bool(const QString &)> inConference;

    // The same own look and badges (the look functions read live data and are not compared).
    bool sameOwnLook(const MemberRowContext &o) const
    {
        return ownNick == o.ownNick && ownColourIndex == o.ownColourIndex && ownAura == o.ownAura &&
               ownLetterColours == o.ownLetterColours && ownGender == o.ownGender &&
               roleIcons == o.roleIcons;
    }
};

// The right panel: header with the member count, the search field and the members by role.
class MemberPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MemberPanel(QWidget *parent = nullptr);

    void setColours(const ChatColours &colours);
    // memberCount: the channel's members, whatever the filter. Rows are painted again only
    // when they or the own look changed; repaintRows() for a change of others' looks.
    void setMembers(const QList<MemberListEntry> &entries, int memberCount,
                    const MemberRowContext &context);
    // Where role images for the rows come from; none: they show as "?".
    void setRoleImages(class RoleImageCache *images);
    void repaintRows();
    QString filter() const;
    void clearFilter();
    MemberListModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    // The narrowest width at which its header keeps its title, count and buttons whole.
    int fittingWidth() const;
    // The name line of a member's row as it is drawn now; empty when the nick is not listed.
    MemberNameLine nameLine(const QString &nick) const;
    // Where a member row's kiss and buzz buttons are, in the list's viewport; empty when the
    // row has none.
    QRect kissButtonRect(const QString &nick) const;
    QRect buzzButtonRect(const QString &nick) const;

Q_SIGNALS:
    void filterChanged(const QString &text);
    void hideRequested();
    void settingsRequested();
    // A click on a member row (sent once the double-click time has passed without a second
    // click); a double click sends memberDoubleClicked instead.
    void memberActivated(const QString &nick);
    void memberDoubleClicked(const QString &nick);
    // The row's "💋" and buzz buttons.
    void kissRequested(const QString &nick);
    void buzzRequested(const QString &nick);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ChatColours m_colours;
    QWidget *m_header;
    QLabel *m_title;
    QLabel *m_count;
    // What the count's width adds to the header at most, for the count and font it was
    // measured with: each rebuild asks, and colour emoji are costly to measure.
    struct CountGrowth
    {
        QString text;
        QFont font;
        int grow = 0;
    };
    mutable std::optional<CountGrowth> m_countGrowth;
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
    class QTimer *m_clickTimer;
    QString m_clickedNick;
    QPoint m_releasePos;
};
