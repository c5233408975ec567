#pragma once

#include "screens/chat/chat_colours.h"

#include <QWidget>
#include <optional>

class AvatarTileWidget;
class QLabel;
class QToolButton;

// The chat screen's top bar: own profile with the unread badge, the open conversation's title
// (with a close button for a private one) and the actions.
class ChatTopBar : public QWidget
{
    Q_OBJECT
public:
    explicit ChatTopBar(QWidget *parent = nullptr);

    void setColours(const ChatColours &colours);
    // The theme button's icon: sun, moon, automatic or palette by the theme's name.
    void setThemeName(const QString &name);
    QToolButton *themeButton() const { return m_theme; }
    // Rebuilds the bar: own nick (empty: unknown), open conversation, how many other
    // conversations have unread messages, the PING time and the version label.
    void refresh(const QString &ownNick, const std::optional<QString> &open, int otherUnread,
                 std::optional<int> latencyMs, const QString &versionLabel);

    QString titleText() const;
    QString badgeText() const { return m_badgeText; }
    QToolButton *closePrivateButton() const { return m_closePrivate; }
    // The main menu's "more" button.
    QToolButton *overflowButton() const { return m_overflow; }
    AvatarTileWidget *ownAvatar() const { return m_avatar; }

Q_SIGNALS:
    void profileRequested();
    void closePrivateRequested();
    void channelListRequested();
    void searchRequested();
    void favouritesRequested();
    // "light", "dark", "system" or "all".
    void themeModeChosen(const QString &mode);
    void overflowRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTitle();

    ChatColours m_colours;
    QToolButton *m_profile;
    QLabel *m_badge;
    QWidget *m_titleBlock;
    QLabel *m_title;
    QToolButton *m_closePrivate;
    QLabel *m_nickLine;
    QLabel *m_latency;
    QToolButton *m_channels;
    QToolButton *m_search;
    QToolButton *m_favourites;
    QToolButton *m_theme;
    QToolButton *m_overflow;
    AvatarTileWidget *m_avatar = nullptr;
    QString m_badgeText;
    QString m_fullTitle;
    std::optional<QString> m_open;
    QString m_ownNick;
    // What the last refresh showed: a rebuild that changes none of it leaves the bar alone.
    struct Shown
    {
        QString ownNick;
        std::optional<QString> open;
        int otherUnread = 0;
        std::optional<int> latencyMs;
        QString versionLabel;
        int profileWidth = 0;
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> m_shown;
};
