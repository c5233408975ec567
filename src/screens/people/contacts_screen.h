#pragma once

#include "state/people/contact.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class ContactBookNotifier;
class PrivateNotesNotifier;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWidget;

// "Libreta social": the user's contact book, its filters, its edits, export and import.
class ContactsScreen : public QDialog
{
    Q_OBJECT
public:
    ContactsScreen(ContactBookNotifier &book, PrivateNotesNotifier &notes,
                   QWidget *parent = nullptr);

    // Where "Exportar JSON" writes (the documents folder unless set) and how "Importar JSON"
    // picks its file (a file dialog unless set; an empty path is a cancel).
    void setExportFolder(const QString &folder) { m_exportFolder = folder; }
    void setImportPicker(std::function<QString()> picker) { m_pickImport = std::move(picker); }

    // note, favorite, group, tag, query, delete
    void runContactAction(const QString &nick, const QString &action);
    void openContactSheet(const QString &nick);
    void exportBook();
    void importBook();

    QString noticeText() const;
    QStringList shownNicks() const { return m_shown; }
    QString emptyText() const;
    QLineEdit *searchField() const { return m_search; }
    QToolButton *favoritesSwitch() const { return m_onlyFavoritesButton; }
    QWidget *groupRow() const { return m_groupRow; }
    void selectGroup(const std::optional<QString> &group);

Q_SIGNALS:
    // Lower-cased nick; the screen closes itself after.
    void privateChatRequested(const QString &nick);

private:
    void rebuild();
    void rebuildGroups();
    void showNotice(const QString &text);
    void openAddContact();
    void openNewGroup();
    void openTag(const QString &nick);
    void openNote(const QString &nick);
    void openGroupChoice(const QString &nick);
    QWidget *makeRow(const Contact &contact);

    ContactBookNotifier &m_book;
    PrivateNotesNotifier &m_notes;
    QString m_searchQuery;
    std::optional<QString> m_selectedGroup;
    bool m_onlyFavorites = false;

    QString m_exportFolder;
    std::function<QString()> m_pickImport;

    QToolButton *m_onlyFavoritesButton;
    QLineEdit *m_search;
    QWidget *m_groupRow;
    QWidget *m_groupButtons;
    QButtonGroup *m_groupGroup;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QLabel *m_empty;
    QLabel *m_notice;
    QTimer *m_noticeTimer;
    QStringList m_shown;
};
