#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>

class AppState;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

// "Ajustes Globales": the settings home and the pages it opens, in one window with a bar that
// shows the open page's title and a way back to the home.
class SettingsWindow : public QDialog
{
    Q_OBJECT
public:
    // The backup page's file picker; tests give their own. Returns the chosen path or empty.
    using FilePicker = std::function<QString(QWidget *parent)>;

    explicit SettingsWindow(AppState &app, QWidget *parent = nullptr);

    // Opens the page of a home row ("sounds", "privacy", ...); false for one not built.
    bool openPage(const QString &key);
    void showHome();
    QString currentPage() const { return m_current; }
    QWidget *page(const QString &key) const { return m_pages.value(key); }

    void setFilePicker(FilePicker picker) { m_picker = std::move(picker); }
    const FilePicker &filePicker() const { return m_picker; }

Q_SIGNALS:
    // A home row whose screen is a window of its own ("contacts", "robots").
    void screenRequested(const QString &key);

private:
    QWidget *buildHome();
    QWidget *buildPage(const QString &key);

    AppState &m_app;
    QStackedWidget *m_stack;
    QToolButton *m_back;
    QLabel *m_title;
    QWidget *m_home;
    QHash<QString, QWidget *> m_pages;
    QHash<QString, QString> m_titles;
    QString m_current;
    FilePicker m_picker;
};

// What the five rows of "Ajustes Avanzados" run, in their order on screen.
struct AdvancedSettingsActions
{
    std::function<void()> registerNick;
    std::function<void()> registerChannel;
    std::function<void()> virtualHost;
    std::function<void()> checkUpdates;
    std::function<void()> connectionDebug;
};

// "Ajustes Avanzados": five rows; a click closes the dialog, then runs the row's action.
class AdvancedSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AdvancedSettingsDialog(AdvancedSettingsActions actions, QWidget *parent = nullptr);
    QPushButton *row(const QString &label) const { return m_rows.value(label); }

private:
    QHash<QString, QPushButton *> m_rows;
};

#include <qcoro/qcorotask.h>
// The main menu's "Limpiar caché": clears the cache folder and says so over `anchor`.
QCoro::Task<> clearCacheFromMenu(AppState &app, QWidget *anchor);
