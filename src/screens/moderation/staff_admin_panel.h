#pragma once

#include "screens/chat/chat_colours.h"
#include "state/moderation/operator_feedback.h"

#include <QDialog>
#include <functional>

class IRCService;
class OperatorCommandDialog;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class StaffPanel;
class UserSearchCard;

// "Administración Staff": look a user up (WHOIS), KILL or ban them, ban by mask without a
// lookup, and four one-tap server commands; a history of what was done while it is open.
// Whether the user may see it is decided when it opens: otherwise it shows "Acceso
// restringido" and closes itself.
class StaffAdminPanel : public QDialog
{
    Q_OBJECT
public:
    struct Deps
    {
        IRCService &irc;
        bool allowed = false;
        std::function<bool()> showIdle; // the "message_show_idle" setting
        int lookupTimeoutMs = 5000;
    };
    StaffAdminPanel(Deps deps, const ChatColours &colours, QWidget *parent = nullptr);
    ~StaffAdminPanel() override;

    StaffPanel &panel() { return *m_panel; }
    bool isRestricted() const { return m_restricted; }
    UserSearchCard *searchCard() const { return m_searchCard; }
    QFrame *userCard() const { return m_userCard; }
    // The card's label/value rows as shown ("Canales: Ninguno").
    QStringList userCardRows() const;
    QToolButton *historyButton() const { return m_historyButton; }
    // The buttons by their place and label: "user:GLINE", "quick:REHASH", "direct:SHUN".
    QPushButton *button(const QString &key) const;
    OperatorCommandDialog *openActionDialog(const QString &kind);
    QDialog *openHistory();

Q_SIGNALS:
    // A quick action went out: its reply's results dialog, and its notice.
    void resultsRequested(const QString &title);
    void noticeRequested(const OperatorNotice &notice);

private:
    void refreshUserCard();
    QPushButton *addButton(QWidget *parent, const QString &key, const QString &label,
                           const QColor &colour);

    IRCService &m_irc;
    std::function<bool()> m_showIdle;
    ChatColours m_colours;
    StaffPanel *m_panel = nullptr;
    bool m_restricted = false;
    UserSearchCard *m_searchCard = nullptr;
    QFrame *m_userCard = nullptr;
    QLabel *m_userHeader = nullptr;
    QLabel *m_userRows = nullptr;
    QLabel *m_away = nullptr;
    QToolButton *m_historyButton = nullptr;
    QHash<QString, QPushButton *> m_buttons;
};
