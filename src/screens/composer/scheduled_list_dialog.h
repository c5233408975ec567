#pragma once

#include "models/scheduled_message.h"
#include "state/settings/theme_notifier.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QToolButton;

// "Mensajes programados": the open conversation's scheduled messages as they were when it
// opened, one card each with its delete button; "Cancelar todos" while there are any.
class ScheduledListDialog : public QDialog
{
    Q_OBJECT
public:
    ScheduledListDialog(const QList<ScheduledMessage> &messages, const ColorTheme &theme,
                        QWidget *parent = nullptr);

    // The text lines of each card, in order.
    const QList<QStringList> &cards() const { return m_cards; }
    QList<QToolButton *> deleteButtons() const { return m_deletes; }
    QPushButton *cancelAllButton() const { return m_cancelAll; }

Q_SIGNALS:
    void removeRequested(const QString &id);
    void cancelAllRequested();

private:
    QList<QStringList> m_cards;
    QList<QToolButton *> m_deletes;
    QPushButton *m_cancelAll = nullptr;
};
