#pragma once

#include "state/settings/theme_notifier.h"

#include <QToolButton>
#include <functional>

// The composer's extras button: attach a picture or video, the chat style, schedule a
// message, the scheduled ones (with their count for the open conversation).
class ExtrasMenu : public QToolButton
{
    Q_OBJECT
public:
    // count: the open conversation's scheduled messages, read each time the menu opens.
    ExtrasMenu(std::function<int()> count, QWidget *parent = nullptr);

    void setTheme(const ColorTheme &theme);
    // The entries as the menu would show them now: (value, label).
    QList<std::pair<QString, QString>> entries() const;

Q_SIGNALS:
    // "pick", "chat_style", "schedule" or "view_scheduled".
    void selected(const QString &value);

private:
    void rebuild();

    std::function<int()> m_count;
};
