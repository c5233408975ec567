#pragma once

#include "state/login/login_channel_directory.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class ChannelPickerDialog;
class QAction;
class QLineEdit;

// The login form's channel field: typed, or picked from the suggestions.
class LoginChannelField : public QWidget
{
    Q_OBJECT
public:
    // entries: the current suggestions; reload: runs the directory load again.
    LoginChannelField(std::function<QList<ChannelDirectoryEntry>()> entries,
                      std::function<void()> reload, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_field; }
    QAction *dropDownAction() const { return m_dropDown; }
    // The suggestions changed: the drop-down button shows while there are any.
    void refresh();
    // Opens the picker (running the reload first when there are no suggestions).
    void openPicker();
    ChannelPickerDialog *openDialog() const { return m_dialog; }

Q_SIGNALS:
    // The user picked a channel; the field already holds it.
    void picked(const QString &channel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QList<ChannelDirectoryEntry>()> m_entries;
    std::function<void()> m_reload;
    QLineEdit *m_field;
    QAction *m_dropDown;
    QPointer<ChannelPickerDialog> m_dialog;
};
