#pragma once

#include "base/timestamp.h"
#include "state/settings/theme_notifier.h"

#include <QDialog>
#include <QList>
#include <chrono>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QWidget;
class ScheduledMessagesService;

// "Programar mensaje": the text (the composer's, as typed), a day and a time one hour ahead,
// and the repetition. "Programar" adds it for the conversation and closes; an empty text does
// nothing, a time not after now keeps the dialog open and says so.
class ScheduleMessageDialog : public QDialog
{
    Q_OBJECT
public:
    ScheduleMessageDialog(
        ScheduledMessagesService &service, const QString &target, const QString &text,
        const ColorTheme &theme, std::function<Timestamp()> now = [] { return Timestamp::now(); },
        QWidget *parent = nullptr);

    QPlainTextEdit *messageField() const { return m_message; }
    QDateEdit *dateField() const { return m_date; }
    QTimeEdit *timeField() const { return m_time; }
    QCheckBox *recurringSwitch() const { return m_recurring; }
    QList<QPushButton *> intervalButtons() const { return m_intervals; }
    QLineEdit *maxField() const { return m_max; }
    QPushButton *scheduleButton() const { return m_schedule; }
    QLabel *problem() const { return m_problem; }

Q_SIGNALS:
    // Added; the composer empties its field and tells when it goes.
    void scheduled(Timestamp when);

private:
    void submit();
    Timestamp chosen() const;
    // After a part shows or hides: its size, within the window it belongs to.
    void refit();

    ScheduledMessagesService &m_service;
    QString m_target;
    std::function<Timestamp()> m_now;
    QPlainTextEdit *m_message = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    QCheckBox *m_recurring = nullptr;
    QWidget *m_recurrence = nullptr;
    QList<QPushButton *> m_intervals;
    QButtonGroup *m_intervalGroup = nullptr;
    QLineEdit *m_max = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_schedule = nullptr;
    class FittingScrollArea *m_scroll = nullptr;
};
