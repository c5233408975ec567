#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QToolButton;

// The floating panel of a row's add-reaction control: a close button over the control itself
// and the eight quick emoji. Choosing one emits chosen() and closes the panel; a click outside
// closes it too.
class ReactionPanel : public QFrame
{
    Q_OBJECT

public:
    // 👍 ❤️ 😂 😮 😢 🔥 👏 🎉
    static const QStringList &emojis();

    explicit ReactionPanel(QWidget *parent);

    // Shows the panel with its close button at `controlTopLeft` (global), over the control.
    void openAt(const QPoint &controlTopLeft);
    QToolButton *closeButton() const { return m_close; }
    const QList<QToolButton *> &emojiButtons() const { return m_buttons; }

Q_SIGNALS:
    void chosen(const QString &emoji);

private:
    QToolButton *m_close = nullptr;
    QList<QToolButton *> m_buttons;
};
