#pragma once

#include <QToolButton>
#include <QWidget>

class IRCService;
class QPushButton;

// "Menú de Moderador" for one member of a channel: no room at all unless we moderate there.
// The entries are read again each time the menu opens.
class ModeratorMenuButton : public QToolButton
{
    Q_OBJECT
public:
    ModeratorMenuButton(IRCService &service, const QString &channel, const QString &nick,
                        QWidget *parent = nullptr);
    void refresh();
    // The menu as it would open now, for tests and the screen reader.
    QMenu *buildMenu();

Q_SIGNALS:
    void chosen(const QString &value);

private:
    IRCService &m_service;
    QString m_channel;
    QString m_nick;
};

// "ACCIONES DE MODERACIÓN": the last part of a member's options sheet, shown while we may
// manage the open channel.
class ModerationSection : public QWidget
{
    Q_OBJECT
public:
    ModerationSection(IRCService &service, const QString &channel, const QString &nick,
                      QWidget *parent = nullptr);
    void refresh();
    QPushButton *rowButton(const QString &key) const;
    QStringList rowTitles() const;
    QToolButton *banListButton() const { return m_banList; }
    ModeratorMenuButton *menuButton() const { return m_menu; }

Q_SIGNALS:
    void rowChosen(const QString &key);
    void banListRequested();
    void menuChosen(const QString &value);

private:
    IRCService &m_service;
    QString m_channel;
    QList<QPushButton *> m_rows;
    QToolButton *m_banList;
    ModeratorMenuButton *m_menu;
};
