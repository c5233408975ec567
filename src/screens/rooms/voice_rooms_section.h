#pragma once

#include "screens/chat/chat_colours.h"
#include "state/rooms/voice_room_rows.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class VoiceRoomService;

// One room of the section: tap to enter or leave it, long press (or the context menu key) for
// its sheet.
class VoiceRoomRowButton : public QAbstractButton
{
    Q_OBJECT
public:
    VoiceRoomRowButton(const VoiceRoomRows::Row &row, const ChatColours &colours,
                       QWidget *parent = nullptr);
    const VoiceRoomRows::Row &row() const { return m_row; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int kLongPressMs = 500;

Q_SIGNALS:
    void longPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int headHeight(int width) const;
    QString shownName(int width) const;
    QRect nameRect(int width) const;
    int trailingWidth() const;

    VoiceRoomRows::Row m_row;
    // Layouts ask for the row's height many times over; its measures are kept until the font
    // or the width changes.
    mutable int m_trailing = -1;
    mutable QList<std::pair<int, QString>> m_shown; // width, the name as laid out there
    ChatColours m_colours;
    QTimer m_longPress;
    QWidget *m_badges = nullptr;
};

// "CANALES DE VOZ" in the sidebar: the network's voice rooms and streams, the buttons that
// create them, and the join flow with its password prompt.
class VoiceRoomsSection : public QWidget
{
    Q_OBJECT
public:
    // (room, role, created): the web service admitted the user, or the user created the room.
    using OnRoomJoined = std::function<void(const VoiceRoom &, const QString &, bool)>;

    VoiceRoomsSection(VoiceRoomService &service, QWidget *parent = nullptr);

    void setColours(const ChatColours &colours);
    // Empty: not known yet; the rooms cannot be entered or created then.
    void setOwnNick(const QString &nick) { m_ownNick = nick; }
    void setOnRoomJoined(OnRoomJoined onJoined) { m_onJoined = std::move(onJoined); }

    bool expanded() const { return m_expanded; }
    void setExpanded(bool on);
    QList<VoiceRoomRowButton *> rowButtons() const;
    VoiceRoomRowButton *rowButton(const QString &roomId) const;
    QToolButton *titleButton() const { return m_title; }
    QToolButton *createVoiceButton() const { return m_createVoice; }
    QToolButton *createStreamButton() const { return m_createStream; }

    // A tap on a row: leaves the room the user is in, else enters it.
    void activate(const QString &roomId);
    // The long press's sheet; null when the user is not listed in the room.
    QMenu *openSheet(const QString &roomId);
    void openCreateDialog(const QString &mode);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A short word for the user (4 s).
    void noticeRequested(const QString &text);
    // The section wants another height.
    void heightChanged();

private:
    void rebuild();
    QCoro::Task<> runJoin(VoiceRoom room);
    QCoro::Task<> runSheetAction(VoiceRoomRows::SheetAction action, VoiceRoom room);
    void applyHeaderColours();

    VoiceRoomService &m_service;
    ChatColours m_colours;
    QString m_ownNick;
    OnRoomJoined m_onJoined;
    bool m_expanded = true;
    QList<VoiceRoomRows::Row> m_rows;
    bool m_built = false;
    QToolButton *m_title;
    QToolButton *m_createVoice;
    QToolButton *m_createStream;
    QToolButton *m_toggle;
    QLabel *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
};
