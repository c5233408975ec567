/*
 * Declares the dialog that collects a new room's settings and the nicks to invite. Adding a nick,
 * searching the network, creating and cancelling are public methods, so code outside the class can
 * drive them without touching the widgets.
 */
#pragma once

#include "state/chat/multi_room.h"

#include <QDialog>
#include <QStringList>

class AppState;
class ChatScreenState;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

// "Nueva multisala": the room's name, private or public, its key, and the nicks to invite from
// the open channel or from a network search.
class MultiRoomDialog : public QDialog
{
    Q_OBJECT
public:
    MultiRoomDialog(AppState &app, ChatScreenState &screen, const QString &channel,
                    MultiRoomSearchTimings timings = {}, QWidget *parent = nullptr);

    void addNick();
    void searchNetwork();
    void create();
    void cancel();

    // Hands out the dialog's own list by reference: a caller that needs it after the dialog is
    // gone, or unchanged by later picks, has to copy it.
    const QStringList &selected() const { return m_selected; }

Q_SIGNALS:
    void notice(const QString &text, int durationMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void toggleSelected(const QString &nick, bool fromNetwork);

    // Both are references to objects owned elsewhere, which must outlive the dialog.
    AppState &m_app;
    ChatScreenState &m_screen;
    QString m_channel;
    QString m_ownNick;
    QStringList m_members;
    QStringList m_selected;
    QStringList m_fromNetwork;
    QList<WhoEntry> m_results;
    MultiRoomSearch m_search;
    bool m_rebuilding = false;

    QLabel *m_count;
    QLineEdit *m_name;
    QCheckBox *m_private;
    QLabel *m_privateHint;
    QWidget *m_keyRow;
    QLineEdit *m_key;
    QToolButton *m_eye;
    QLineEdit *m_invite;
    QProgressBar *m_progress;
    QListWidget *m_resultList;
    QListWidget *m_chips;
    QPushButton *m_allToggle;
    QLabel *m_inChannel;
    QListWidget *m_memberList;
    QPushButton *m_create;
};
