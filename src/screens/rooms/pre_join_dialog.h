#pragma once

#include "state/rooms/pre_join.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// "Antes de entrar": the rules of calls, the devices to use, and the footer whose "Aceptar y
// entrar" waits until the rules have been scrolled to their end.
class PreJoinDialog : public QDialog
{
    Q_OBJECT
public:
    // The platform's list of call devices; this desktop build lists none.
    using DeviceSource = std::function<QList<MediaDevice>()>;

    explicit PreJoinDialog(bool audioOnly, QWidget *parent = nullptr,
                           DeviceSource devices = {});

    bool audioOnly() const { return m_audioOnly; }
    bool reachedEnd() const { return m_reachedEnd; }
    PreJoinResult result() const { return m_result; }
    QScrollArea *body() const { return m_body; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }
    QWidget *endHint() const { return m_hint; }
    // Reads the devices again ("Volver a escanear").
    void rescan();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void checkEnd();
    void fillDevices();
    QComboBox *picker(const QString &title, const QList<MediaDevice> &list,
                      std::optional<QString> *chosen);

    bool m_audioOnly;
    DeviceSource m_source;
    PreJoin::DeviceLists m_devices;
    bool m_reachedEnd = false;
    PreJoinResult m_result;
    QScrollArea *m_body;
    QWidget *m_deviceBox;
    QVBoxLayout *m_deviceLayout;
    QWidget *m_hint;
    QPushButton *m_cancel;
    QPushButton *m_accept;
};
