#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

class AppState;
class QLabel;
class QSlider;

// "Apariencia": theme, custom colours, chat style presets, sizes, avatar shape, fonts and the
// avatar and time-stamp options. Every control stores at once.
QWidget *makeAppearancePage(AppState &app, QWidget *parent);
// "Formato de Mensajes": channel and private formats and the eight switches.
QWidget *makeFormatPage(AppState &app, QWidget *parent);

// A bold title, a slider and its value badge ("15 px", "160%").
class SettingsSliderRow : public QWidget
{
    Q_OBJECT
public:
    // Values are kept in hundredths on the slider, so it moves without steps.
    SettingsSliderRow(const QString &title, double low, double high, bool percent,
                      QWidget *parent = nullptr);
    void setValue(double value);
    double value() const;
    QSlider *slider() const { return m_slider; }
    QString badgeText() const;
    static QString badgeFor(double value, bool percent);

Q_SIGNALS:
    void moved(double value);

private:
    QSlider *m_slider;
    QLabel *m_badge;
    bool m_percent;
};

// "Estilo de chat": the avatar size and the two avatar switches, over the same notifier as
// the appearance page.
class ChatStyleSheet : public QDialog
{
    Q_OBJECT
public:
    explicit ChatStyleSheet(AppState &app, QWidget *parent = nullptr);
};

// "Seleccionar Tema": the festive switch, one row per selectable theme, "Volver".
class ThemeChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ThemeChoiceDialog(AppState &app, QWidget *parent = nullptr);
    int rowCount() const;
    void chooseRow(int row);

private:
    std::function<void(int)> m_choose;
};
