#pragma once

#include "screens/chat/chat_colours.h"
#include "state/people/whois_view.h"

#include <QDialog>

// The small wait while a WHOIS answer comes: a spinner and "Consultando WHOIS de <nick>...".
// Closing it does not stop the lookup.
class WhoisWaitingDialog : public QDialog
{
    Q_OBJECT
public:
    WhoisWaitingDialog(const QString &nick, const ChatColours &colours, QWidget *parent = nullptr);
    QString text() const;
};

// A WHOIS answer: identity, connection, server, state, the robot and staff cards, channels.
class WhoisDialog : public QDialog
{
    Q_OBJECT
public:
    WhoisDialog(const WhoisView::Content &content, const ChatColours &colours,
                QWidget *parent = nullptr);
    // Shows another answer in place (a fresh reply after a cached one).
    void setContent(const WhoisView::Content &content);
    // Every text the dialog shows, top to bottom (labels and values as "Label: value").
    QStringList shownTexts() const { return m_texts; }

private:
    QWidget *buildPage(const WhoisView::Content &content);

    ChatColours m_colours;
    QWidget *m_page = nullptr;
    QStringList m_texts;
};
