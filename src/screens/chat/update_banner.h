#pragma once

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class SpinnerWidget;
class UpdateNotifier;
struct ReleaseInfo;

// "¡Nueva versión disponible!": the strip at the top of the chat screen while a newer release
// is offered: its version and age, "Ver detalles", "Actualizar" and a close button; a spinner
// instead of them while the download opens. It takes no space otherwise.
class UpdateBanner : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateBanner(UpdateNotifier &updates, QWidget *parent = nullptr);

    QString subtitle() const;
    QPushButton *detailsButton() const { return m_details; }
    QPushButton *updateButton() const { return m_update; }
    QToolButton *closeButton() const { return m_close; }

private:
    void refresh();

    UpdateNotifier &m_updates;
    QLabel *m_subtitle;
    QPushButton *m_details;
    QPushButton *m_update;
    QToolButton *m_close;
    SpinnerWidget *m_spinner;
};

// "Nueva actualización": the installed and the new version, how long ago it was published, its
// notes (scrolling in their own box), "Más tarde" and "Descargar actualización".
class UpdateDialog : public QDialog
{
    Q_OBJECT
public:
    UpdateDialog(UpdateNotifier &updates, const ReleaseInfo &release, QWidget *parent = nullptr);

    QPushButton *laterButton() const { return m_later; }
    QPushButton *downloadButton() const { return m_download; }
    QString publishedText() const;

private:
    QLabel *m_published;
    QPushButton *m_later;
    QPushButton *m_download;
    SpinnerWidget *m_spinner;
};
