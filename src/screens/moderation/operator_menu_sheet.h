#pragma once

#include "screens/chat/chat_colours.h"
#include "state/moderation/operator_commands.h"

#include <QDialog>

class QLabel;
class QPushButton;

// "Menú IRCop": every operator command in its seven sections. Whether the user is an IRC
// operator is taken once, when it opens, and changes only the header and the warning; every
// entry works either way (the server decides). An entry that leaves the menu closes it first.
class OperatorMenuSheet : public QDialog
{
    Q_OBJECT
public:
    OperatorMenuSheet(bool isOperator, const QString &webPanelHost, const ChatColours &colours,
                      QWidget *parent = nullptr);

    QStringList sectionTitles() const;
    // Every entry's title, in order.
    QStringList entryTitles() const;
    QPushButton *entry(const QString &title) const;
    QLabel *warningBox() const { return m_warning; }
    QString subtitle() const;

Q_SIGNALS:
    void chosen(const OperatorMenuEntry &entry);

private:
    QList<OperatorMenuSection> m_sections;
    QList<QPushButton *> m_entries;
    QLabel *m_subtitle = nullptr;
    QLabel *m_warning = nullptr;
};
