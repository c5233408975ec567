#pragma once

#include "state/settings/theme_notifier.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The banner that invites the user to add the app to the home screen: an icon, the text,
// "Añadir" and "Ahora no". The host decides when it shows and where it lies.
class HomeScreenPrompt : public QWidget
{
    Q_OBJECT
public:
    HomeScreenPrompt(std::function<void()> onAdd, std::function<void()> onDismiss,
                     QWidget *parent = nullptr);

    // The banner's background and foreground follow the theme's surface and primary text.
    void setTheme(const ColorTheme &theme);

    QPushButton *addButton() const { return m_add; }
    QPushButton *dismissButton() const { return m_dismiss; }
    QString text() const;

private:
    QLabel *m_icon;
    QLabel *m_text;
    QPushButton *m_add;
    QPushButton *m_dismiss;
};
