#pragma once

#include "screens/chat/chat_colours.h"

#include <QDialog>

class QPushButton;

// The own nick's sheet: avatar and nick, then the entries to edit one's profile, nick,
// appearance and local data, and the staff tools for staff. Every entry closes the sheet and
// then the opener acts on its key.
class OwnProfileSheet : public QDialog
{
    Q_OBJECT
public:
    struct Options
    {
        QString nick;
        bool isStaff = false;    // the staff answer held at build time
        bool isOperator = false; // already authenticated as IRCop
        QString currentChannel;  // "Comandos Werewolf" only in #werewolf
        QColor nickColour = QColor(0xFF6BCB77); // the avatar's ring
    };
    OwnProfileSheet(const Options &options, const ChatColours &colours, QWidget *parent = nullptr);

    QPushButton *row(const QString &key) const;
    QStringList rowTitles() const;
    QStringList sectionTitles() const { return m_sections; }

Q_SIGNALS:
    void chosen(const QString &key);

private:
    QList<QPushButton *> m_rows;
    QStringList m_sections;
};
