#pragma once

#include <QFrame>
#include <QString>

class AppState;
class QHBoxLayout;
class QLabel;
class QScrollArea;

// "Mensajes fijados" above the messages: one card per message this device keeps pinned in the
// open conversation, newest first, each with "Quitar mensaje fijado". Hidden when there are
// none.
class PinnedMessagesPanel : public QFrame
{
    Q_OBJECT
public:
    PinnedMessagesPanel(AppState &state, QWidget *parent = nullptr);
    void setConversation(const QString &key);
    QString conversation() const { return m_key; }
    // The cards' texts ("nick: text"), for tests.
    QStringList cards() const;

private:
    void rebuild();
    AppState &m_state;
    QString m_key;
    QWidget *m_cards;
    QHBoxLayout *m_row;
};
