#pragma once

#include "models/chat_message.h"
#include "screens/chat/chat_colours.h"
#include "state/chat/chat_screen_layout.h"

#include <QListView>
#include <QStackedWidget>

class ChatAreaStrip;
class QLabel;
class QPushButton;
class QStringListModel;
class QVBoxLayout;

// A plain, read-only list of the open conversation's lines, shown until the real message list
// is placed in the chat area.
class ConversationPlainList : public QListView
{
    Q_OBJECT
public:
    explicit ConversationPlainList(QWidget *parent = nullptr);
    void setColours(const ChatColours &colours);
    void setMessages(const QList<ChatMessage> &messages);
    QStringList lines() const;

    // "[HH:MM] nick: text", "[HH:MM] * text" for system lines and actions.
    static QString lineFor(const ChatMessage &message);

private:
    QStringListModel *m_model;
};

// The middle column: the prompt when nothing is open, the conversation (message list, divider
// line and composer) or the notice that the user is no longer in the open channel.
class ChatAreaView : public QStackedWidget
{
    Q_OBJECT
public:
    explicit ChatAreaView(QWidget *parent = nullptr);

    void setColours(const ChatColours &colours);
    void showState(ChatAreaState state, const std::optional<QString> &open);
    ChatAreaState state() const { return m_state; }
    // Puts the real message list and composer in place of the plain list (either may be null).
    void setConversationView(QWidget *messageList, QWidget *composer);
    QWidget *composer() const { return m_composer; }
    ConversationPlainList *plainList() const { return m_plain; }
    // The real message list is in place: the plain list is hidden and needs no lines.
    bool hasConversationView() const { return m_messageList != nullptr; }
    // Above the messages while older ones load; under them, who is typing.
    ChatAreaStrip *historyStrip() const { return m_historyStrip; }
    ChatAreaStrip *typingStrip() const { return m_typingStrip; }
    // "Ana está escribiendo...", "Ana y Luis están escribiendo..."; empty for nobody.
    static QString typingText(const QString &names);
    QString noticeTitle() const;

Q_SIGNALS:
    void joinChannelRequested();

private:
    ChatAreaState m_state = ChatAreaState::noConversation;
    QWidget *m_prompt;
    QLabel *m_promptIcon;
    QLabel *m_promptText;
    QWidget *m_conversation;
    QVBoxLayout *m_conversationLayout;
    ChatAreaStrip *m_historyStrip;
    ConversationPlainList *m_plain;
    QWidget *m_messageList = nullptr;
    QWidget *m_divider;
    ChatAreaStrip *m_typingStrip;
    QWidget *m_composer = nullptr;
    QWidget *m_notice;
    QLabel *m_noticeIcon;
    QLabel *m_noticeTitle;
    QLabel *m_noticeText;
    QPushButton *m_join;
};
