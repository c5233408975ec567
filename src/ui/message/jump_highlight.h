#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class MessageListView;
class QTimer;
class QWidget;

// Brings one message of the list into view and shades its row amber (#FFC107 at 18 %) for a
// few seconds: the jump from a favourite. The row is looked for up to kAttempts times,
// kRetryMs apart, while its conversation's history arrives; the shade ends kShowMs after the
// first time it was found. A new jump replaces the one running.
class JumpHighlight : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAttempts = 8;
    static constexpr int kRetryMs = 800;
    static constexpr int kShowMs = 6000;

    explicit JumpHighlight(MessageListView *list);

    // The key is the favourite key of the message (its id, or the text key).
    void jumpTo(const QString &key);
    QString target() const { return m_target; }
    bool highlightShown() const;
    // The shade over the row, for tests.
    QWidget *shade() const { return m_shade; }
    void clear();

private:
    bool attempt();
    void place();
    QPointer<MessageListView> m_list;
    QString m_target;
    int m_attemptsLeft = 0;
    bool m_shown = false;
    QWidget *m_shade;
    QTimer *m_retry;
    QTimer *m_end;
};
