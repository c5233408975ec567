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
    // Every text the dialog shows, top to bottom (labels and values as "Label: value").
    QStringList shownTexts() const { return m_texts; }

private:
    QStringList m_texts;
};
