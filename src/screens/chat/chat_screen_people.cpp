#include "screens/chat/chat_screen.h"

#include "screens/people/contacts_screen.h"
#include "screens/people/robots_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/people/people_state.h"
#include "state/people/robot_list_notifier.h"

void ChatScreen::openContacts()
{
    if (m_contacts) {
        m_contacts->raise();
        m_contacts->activateWindow();
        return;
    }
    PeopleState &people = PeopleState::of(m_app);
    m_contacts = new ContactsScreen(people.contacts(), people.notes(), this);
    m_contacts->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_contacts, &ContactsScreen::privateChatRequested, this,
            [this](const QString &nick) { m_state->openPrivateChat(nick); });
    m_contacts->show();
}

ContactsScreen *ChatScreen::contactsScreen() const
{
    return m_contacts.data();
}

void ChatScreen::openRobots()
{
    if (m_robots) {
        m_robots->raise();
        m_robots->activateWindow();
        return;
    }
    m_robots =
        new RobotsScreen(PeopleState::of(m_app).robots(), m_app.irc().network().robotHost, this);
    m_robots->setAttribute(Qt::WA_DeleteOnClose);
    m_robots->show();
}

RobotsScreen *ChatScreen::robotsScreen() const
{
    return m_robots.data();
}
