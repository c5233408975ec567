#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

// A question with "Cancelar" and one confirming button.
struct Question
{
    QMessageBox::Icon icon = QMessageBox::Question;
    QString title; // also the accessible name
    QString text;
    QString confirm;      // the confirming button's text
    QString objectName;   // the box's
    QString confirmStyle; // the confirming button's style sheet, if any
};

// The question's box, not yet shown; it deletes itself once closed, and onConfirm runs only
// when the confirming button closed it.
QMessageBox *askToConfirm(QWidget *parent, const Question &question,
                          std::function<void()> onConfirm);
