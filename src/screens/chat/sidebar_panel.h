#pragma once

#include "screens/chat/chat_colours.h"
#include "screens/chat/entry_list_model.h"
#include "state/avatars/private_avatar.h"
#include "state/chat/sidebar_model.h"

#include <QListView>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

// The rows of the conversation list.
class SidebarListModel : public EntryListModel<SidebarEntry>
{
public:
    using EntryListModel::EntryListModel;

    QVariant data(const QModelIndex &index, int role) const override;

    // Whether the privates are silenced: the header's painted switch shows it and its
    // accessible text reads it out. False when it changed nothing.
    bool setMutePrivates(bool on);
    bool mutePrivates() const { return m_mutePrivates; }

private:
    bool m_mutePrivates = false;
};

// The scrolling conversation list with its own painting, its buttons inside the rows and the
// drag-and-drop reordering within a section.
class SidebarListView : public QListView
{
    Q_OBJECT
public:
    explicit SidebarListView(QWidget *parent = nullptr);

    void setColours(const ChatColours &colours);
    void setMutePrivates(bool on);
    QRect visualRect(const QModelIndex &index) const override;
    // The tiles of the private rows, by lower-cased conversation name.
    void setPrivateAvatars(QHash<QString, PrivateAvatar> avatars);
    SidebarListModel *sidebarModel() const { return m_model; }
    // A widget that lives in the list's rooms row, as tall as it asks to be at the list's
    // width; it scrolls with the rows.
    void setRoomsSection(QWidget *section);
    QWidget *roomsSection() const { return m_rooms; }

    // Where a row's star and close buttons and the header's switch sit.
    static QRect starRect(const QRect &row);
    static QRect closeRect(const QRect &row);
    static QRect switchRect(const QRect &row);
    // A section header's title as drawn in a row of that size (elided when it does not fit),
    // and the narrowest row that shows it whole.
    QString headerTitleShown(const QRect &row, SidebarSection section) const;
    int headerWidthNeeded(SidebarSection section) const;

Q_SIGNALS:
    void rowActivated(const QString &name);
    void closeRequested(const QString &name, bool isPrivate);
    void starToggled(const QString &name);
    void closeAllChannels();
    void closeAllPrivates();
    void mutePrivatesToggled(bool on);
    void rowDropped(SidebarSection section, const QString &dragged, const QString &target);
    // The pointer came over the rows (true) or left them (false).
    void pointerOverChanged(bool over);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    bool activate(const SidebarEntry &e, bool onSwitch);
    int dropTargetAt(const QPoint &pos) const;
    void placeRoomsSection();
    int roomsRow() const;

    SidebarListModel *m_model;
    class SidebarDelegate *m_delegate;
    int m_pressRow = -1;
    QPoint m_pressPos;
    int m_dragRow = -1;
    int m_dropRow = -1;
    QPointer<QWidget> m_rooms;
};

// The left panel: its header, the conversation list and the column of buttons under it.
class SidebarPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarPanel(QWidget *parent = nullptr);

    void setColours(const ChatColours &colours);
    void setEntries(const QList<SidebarEntry> &entries);
    SidebarListView *list() const { return m_list; }
    void setRoomsSection(QWidget *section) { m_list->setRoomsSection(section); }
    // The radio bar, under the conversations and above the buttons.
    void setRadioBar(QWidget *bar);
    QPushButton *songRequestsButton() const { return m_requests; }
    QPushButton *djShowsButton() const { return m_dj; }
    void setDjShowsTooltip(const QString &tip);
    // The narrowest width at which its header, its buttons and its "close all" rows keep their
    // whole texts.
    int fittingWidth() const;

Q_SIGNALS:
    void hideRequested();
    void joinChannelRequested();
    void multiRoomRequested();
    void songRequestsRequested();
    void djShowsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChatColours m_colours;
    QWidget *m_header;
    QLabel *m_title;
    QToolButton *m_hide;
    SidebarListView *m_list;
    QPushButton *m_requests;
    QPushButton *m_dj;
    QPushButton *m_join;
    QPushButton *m_multi;
    // The widths of its fixed texts, measured once per font: each rebuild asks for the width.
    struct TextWidths
    {
        QFont font;
        int closeAll = -1;
        int headers = -1;
    };
    mutable TextWidths m_textWidths;
};
