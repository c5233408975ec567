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

    // Its title alone when the column is too short for the cards; the cards then hide rather
    // than show cut.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // Cards no wider than the strip, which is as high as its cards and its scroll bar.
    void fitCards();
    AppState &m_state;
    QString m_key;
    QScrollArea *m_scroll;
    QLabel *m_title;
    QWidget *m_cards;
    QHBoxLayout *m_row;
};
