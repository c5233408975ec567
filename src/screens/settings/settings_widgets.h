#pragma once

#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QString>

class QCheckBox;
class QLabel;
class QVBoxLayout;

// Building blocks of the settings pages.

// An icon, a title with its subtitle below, and a switch at the end. The switch carries the
// title as its accessible name; setChecked from the code does not emit toggled.
class SettingsSwitchRow : public QFrame
{
    Q_OBJECT
public:
    SettingsSwitchRow(const QString &icon, const QString &title, const QString &subtitle,
                      QWidget *parent = nullptr);
    QCheckBox *toggle() const { return m_toggle; }
    void setChecked(bool on);
    bool isChecked() const;

Q_SIGNALS:
    void toggled(bool on);

private:
    QCheckBox *m_toggle;
};

// A tappable card: icon, title, subtitle (up to four lines) and a chevron.
class SettingsNavRow : public QPushButton
{
    Q_OBJECT
public:
    SettingsNavRow(const QString &icon, const QString &title, const QString &subtitle,
                   QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// A card with a bold title line and rows below.
class SettingsCard : public QFrame
{
    Q_OBJECT
public:
    explicit SettingsCard(const QString &title = {}, QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }
    QLabel *titleLabel() const { return m_title; }

private:
    QLabel *m_title;
    QVBoxLayout *m_body;
};

// A padded scrolling column.
class SettingsPage : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);
    void add(QWidget *w);
    void addGap(int px);
    void finish(); // a stretch at the end
    QVBoxLayout *column() const { return m_column; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *m_column;
};

QLabel *settingsCaption(const QString &text, QWidget *parent = nullptr);
