#pragma once

#include "state/settings/festive_admin.h"

#include <QDialog>
#include <optional>
#include <qcoro/qcorotask.h>

class AppState;
class QToolButton;

// "🎉 Panel de administración": "Ninguno" and each festive theme as a card; "Aplicar a toda la
// red" accepts with the card chosen.
class FestiveAdminDialog : public QDialog
{
    Q_OBJECT
public:
    FestiveAdminDialog(const QList<ColorTheme> &themes, std::optional<QString> current,
                       QWidget *parent = nullptr);
    std::optional<QString> selected() const { return m_selected; }
    void select(const std::optional<QString> &id);
    QList<QToolButton *> cards() const { return m_cards; }

private:
    void refresh();

    QList<std::optional<QString>> m_ids;
    QList<QToolButton *> m_cards;
    std::optional<QString> m_selected;
};

// The main menu's admin entry: for an administrator only, the dialog, then the change sent and
// watched; says "Tema festivo de la red: …" or, after the checks run out, that the server did
// not take it. Ends with `screen`.
QCoro::Task<> runFestiveAdmin(AppState &app, QWidget *screen,
                              FestiveAdmin::Timings timings = {});
