#pragma once

#include "state/settings/theme_notifier.h"

#include <QToolButton>

class QuickReplyStore;

// The composer row's button of stored phrases: absent while there are none, otherwise a menu
// of them in stored order; choosing one asks for it to be inserted.
class QuickReplyButton : public QToolButton
{
    Q_OBJECT
public:
    QuickReplyButton(QuickReplyStore &store, QWidget *parent = nullptr);

    void setTheme(const ColorTheme &theme);

Q_SIGNALS:
    void phraseChosen(const QString &phrase);

private:
    void rebuild();

    QuickReplyStore &m_store;
    QMenu *m_menu = nullptr;
};
