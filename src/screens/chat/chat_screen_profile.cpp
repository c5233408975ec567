// The chat screen's profile screens: opened from the user sheet and the own nick.
#include "chat_screen.h"

#include "screens/profile/profile_screen.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/nick_style_notifier.h"
#include "state/chat/chat_screen_state.h"

void ChatScreen::openProfile(const QString &nick)
{
    if (nick.trimmed().isEmpty())
        return;
    ProfileScreen::Deps deps{
        m_app.irc(), m_app.avatars().metadata(), m_app.notificationSettings(), &m_app.awayState(),
        [this] { return m_app.preferences().getBool(QStringLiteral("message_show_idle"), false); }};
    auto *screen = new ProfileScreen(nick, std::move(deps), m_colours, this);
    screen->setObjectName(QStringLiteral("profileScreen"));
    connect(screen, &ProfileScreen::privateMessageRequested, this,
            [this](const QString &n) { m_state->openPrivateChat(n); });
    screen->open();
}
