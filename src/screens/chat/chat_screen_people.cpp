#include "screens/chat/chat_screen.h"

#include "screens/people/contacts_screen.h"
#include "state/chat/chat_screen_state.h"
#include "state/people/people_state.h"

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
