#pragma once

#include <QDialog>

class ConnectionLog;
class QLabel;
class QListView;
class QPropertyAnimation;
class QStackedWidget;
class QToolButton;
class ConnectionLogModel;

// "Ventana de Debug - Mensajes de Conexión": the connection log as monospace rows tinted by
// what they tell, with the count below. New lines are followed at the bottom while auto-scroll
// is on (as the window opens); switched back on, it waits for the next line.
class ConnectionDebugWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ConnectionDebugWindow(ConnectionLog &log, QWidget *parent = nullptr);

    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on);
    QToolButton *autoScrollButton() const { return m_autoScrollButton; }
    QListView *list() const { return m_list; }
    QString totalText() const;
    // The rows shown now, oldest first.
    QStringList shownLines() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh(bool follow);
    void scrollToEndSoon();
    void copySelection();

    ConnectionLog &m_log;
    ConnectionLogModel *m_model;
    QStackedWidget *m_body;
    QListView *m_list;
    QLabel *m_total;
    QToolButton *m_autoScrollButton;
    QPropertyAnimation *m_follow;
    bool m_autoScroll = true;
    bool m_refreshQueued = false;
};
