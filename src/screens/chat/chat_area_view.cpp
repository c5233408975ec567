/*
 * Builds the middle column as a stack of three pages and switches between them by state. The
 * conversation page starts with a plain text list, which setMessages fills with one formatted line
 * per message. setConversationView later puts the real list and composer into the same layout,
 * finding the place by the plain list's position. Page choice and page content are independent, so
 * the widgets can be placed while another page is showing.
 */
#include "chat_area_view.h"

#include "screens/chat/chat_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

ConversationPlainList::ConversationPlainList(QWidget *parent)
    : QListView(parent)
    , m_model(new QStringListModel(this))
{
    setObjectName(QStringLiteral("conversationPlainList"));
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(true);
    // Scrolling by pixel makes the end-of-list tolerance in setMessages a distance in pixels
    // rather than in rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSpacing(2);
}

void ConversationPlainList::setColours(const ChatColours &c)
{
    setStyleSheet(QStringLiteral("QListView { background: %1; color: %2; padding: 8px 12px; }")
                      .arg(c.background.name(), c.text.name()));
}

QString ConversationPlainList::lineFor(const ChatMessage &m)
{
    const QString time = m.timestamp.localTimeText();
    // The system test comes first, so a system message never shows its nick, even if it is also
    // marked as an action. An action by Ana reads "[21:05] * Ana saluda". All values go into a
    // single arg call: chained calls would replace a "%1" typed inside a message.
    if (m.isSystem)
        return QStringLiteral("[%1] * %2").arg(time, m.message);
    if (m.isAction)
        return QStringLiteral("[%1] * %2 %3").arg(time, m.nick, m.message);
    return QStringLiteral("[%1] %2: %3").arg(time, m.nick, m.message);
}

void ConversationPlainList::setMessages(const QList<ChatMessage> &messages)
{
    QStringList rows;
    rows.reserve(messages.size());
    for (const ChatMessage &m : messages)
        rows.append(lineFor(m));
    // Setting the string list resets the model and can disturb the reader's position, so identical
    // rows leave it alone.
    if (rows == m_model->stringList())
        return;
    // Must be read before the rows change, as the new rows move the maximum. With a maximum of
    // 1000, a value of 997 counts as the end and follows new lines, while 900 means the user is
    // reading further up and is not pulled down.
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum() - 4;
    m_model->setStringList(rows);
    if (atEnd)
        scrollToBottom();
}

QStringList ConversationPlainList::lines() const
{
    return m_model->stringList();
}

// Members are initialised in the order the class declares them. The page widgets are declared
// before the labels, strips and layout that take them as parent, and that order has to stay.
ChatAreaView::ChatAreaView(QWidget *parent)
    : QStackedWidget(parent)
    , m_prompt(new QWidget(this))
    , m_promptIcon(new QLabel(QStringLiteral("💬"), m_prompt))
    , m_promptText(
          new QLabel(QStringLiteral("Selecciona un canal para comenzar a chatear"), m_prompt))
    , m_conversation(new QWidget(this))
    , m_conversationLayout(new QVBoxLayout(m_conversation))
    , m_historyStrip(new ChatAreaStrip(ChatAreaStrip::Look::plain, 150, m_conversation))
    , m_plain(new ConversationPlainList(m_conversation))
    , m_divider(new QWidget(m_conversation))
    , m_typingStrip(new ChatAreaStrip(ChatAreaStrip::Look::bar, 180, m_conversation))
    , m_notice(new QWidget(this))
    , m_noticeIcon(new QLabel(QStringLiteral("⛔"), m_notice))
    , m_noticeTitle(new QLabel(m_notice))
    , m_noticeText(new QLabel(QStringLiteral("Esto solo afecta a este canal. Puedes unirte a otro "
                                             "canal o seguir conversando por privado."),
                              m_notice))
    , m_join(new QPushButton(QStringLiteral("+  Unirse a un canal"), m_notice))
{
    setObjectName(QStringLiteral("chatArea"));
    auto *pv = new QVBoxLayout(m_prompt);
    // Equal stretches above and below keep the icon and text in the vertical middle; the notice
    // page does the same.
    pv->addStretch(1);
    QFont iconFont = m_promptIcon->font();
    iconFont.setPixelSize(64);
    m_promptIcon->setFont(iconFont);
    m_promptIcon->setAlignment(Qt::AlignCenter);
    pv->addWidget(m_promptIcon);
    pv->addSpacing(16);
    QFont pf = m_promptText->font();
    pf.setPixelSize(16);
    m_promptText->setFont(pf);
    m_promptText->setAlignment(Qt::AlignCenter);
    m_promptText->setWordWrap(true);
    m_promptText->setStyleSheet(QStringLiteral("color: #757575;"));
    pv->addWidget(m_promptText);
    pv->addStretch(1);

    m_conversationLayout->setContentsMargins(0, 0, 0, 0);
    m_conversationLayout->setSpacing(0);
    // setConversationView depends on this order: the real list goes in at the plain list's index,
    // and the composer is appended below the typing strip. Only the list has a stretch factor, so
    // it takes the height the others leave.
    m_conversationLayout->addWidget(m_historyStrip);
    m_conversationLayout->addWidget(m_plain, 1);
    m_divider->setFixedHeight(1);
    m_conversationLayout->addWidget(m_divider);
    m_conversationLayout->addWidget(m_typingStrip);

    auto *nv = new QVBoxLayout(m_notice);
    nv->setContentsMargins(24, 24, 24, 24);
    nv->addStretch(1);
    m_noticeIcon->setFont(iconFont);
    m_noticeIcon->setAlignment(Qt::AlignCenter);
    m_noticeIcon->setStyleSheet(QStringLiteral("color: #FFA726;"));
    nv->addWidget(m_noticeIcon);
    nv->addSpacing(16);
    QFont tf = m_noticeTitle->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    m_noticeTitle->setFont(tf);
    m_noticeTitle->setAlignment(Qt::AlignCenter);
    m_noticeTitle->setWordWrap(true);
    m_noticeTitle->setStyleSheet(QStringLiteral("color: #FFA726;"));
    m_noticeTitle->setObjectName(QStringLiteral("notInChannelTitle"));
    nv->addWidget(m_noticeTitle);
    nv->addSpacing(8);
    QFont nf = m_noticeText->font();
    nf.setPixelSize(14);
    m_noticeText->setFont(nf);
    m_noticeText->setAlignment(Qt::AlignCenter);
    m_noticeText->setWordWrap(true);
    m_noticeText->setStyleSheet(QStringLiteral("color: #757575;"));
    nv->addWidget(m_noticeText);
    nv->addSpacing(24);
    m_join->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_join);
    row->addStretch(1);
    nv->addLayout(row);
    nv->addStretch(1);
    // The signal is passed straight on; what joining involves is left to whoever is connected.
    connect(m_join, &QPushButton::clicked, this, &ChatAreaView::joinChannelRequested);

    addWidget(m_prompt);
    addWidget(m_conversation);
    addWidget(m_notice);
    // Matches the initial value of m_state, so the page and state() agree before the first
    // showState.
    setCurrentWidget(m_prompt);
}

void ChatAreaView::setColours(const ChatColours &c)
{
    setStyleSheet(QString());
    const QString bg = QStringLiteral("background: %1;").arg(c.background.name());
    // A sheet without a selector also applies to child widgets, which is why the labels below ask
    // for a transparent background.
    m_prompt->setStyleSheet(bg);
    m_notice->setStyleSheet(bg);
    // A new sheet replaces the previous one entirely, so the grey set in the constructor has to be
    // repeated with the background.
    m_promptText->setStyleSheet(QStringLiteral("color: #757575; background: transparent;"));
    m_noticeText->setStyleSheet(QStringLiteral("color: #757575; background: transparent;"));
    m_divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(c.divider().name(QColor::HexArgb)));
    m_plain->setColours(c);
    m_historyStrip->setColours(c);
    m_typingStrip->setColours(c);
    // The text colour is worked out from the button's own fill, so it stays readable whatever
    // primary colour the theme has.
    m_join->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
                       " padding: 9px 18px; font-weight: bold; }"
                       "QPushButton:hover { background: %3; }")
            .arg(ChatColours::contrastText(c.primary).name(), c.primary.name(),
                 c.primary.lighter(115).name()));
}

void ChatAreaView::showState(ChatAreaState state, const std::optional<QString> &open)
{
    m_state = state;
    switch (state) {
    case ChatAreaState::noConversation:
        setCurrentWidget(m_prompt);
        break;
    case ChatAreaState::conversation:
        setCurrentWidget(m_conversation);
        break;
    case ChatAreaState::notInChannel:
        // Only this state uses the channel name. With no name the title is just the fixed words.
        m_noticeTitle->setText(QStringLiteral("Ya no estás en ") + open.value_or(QString()));
        setCurrentWidget(m_notice);
        break;
    }
}

QString ChatAreaView::typingText(const QString &names)
{
    if (names.isEmpty())
        return {};
    // Nicks hold no blanks: " y " only joins several of them.
    return names + (names.contains(QLatin1String(" y ")) ? QStringLiteral(" están escribiendo...")
                                                         : QStringLiteral(" está escribiendo..."));
}

QString ChatAreaView::noticeTitle() const
{
    return m_noticeTitle->text();
}

void ChatAreaView::setConversationView(QWidget *messageList, QWidget *composer)
{
    // A null argument leaves the current widget of that kind as it is, so the list and the
    // composer can be given in separate calls.
    if (messageList) {
        // The earlier list is removed through the event loop, so one that is still handling an
        // event is not destroyed under it.
        if (m_messageList)
            m_messageList->deleteLater();
        // The plain list is hidden but stays in the layout, because its index marks where this and
        // any later message list goes.
        m_plain->hide();
        m_messageList = messageList;
        // Adding the widget to the layout also makes it a child of the conversation page, which
        // then owns it.
        m_conversationLayout->insertWidget(m_conversationLayout->indexOf(m_plain), messageList, 1);
    }
    if (composer) {
        if (m_composer)
            m_composer->deleteLater();
        m_composer = composer;
        m_conversationLayout->addWidget(composer);
    }
}
