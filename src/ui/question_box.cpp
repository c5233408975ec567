/*
 * Builds a two-button message box and runs a callback if the confirming button closed it; the
 * caller shows the box.
 */
#include "ui/question_box.h"

#include <QPushButton>

QMessageBox *askToConfirm(QWidget *parent, const Question &question,
                          std::function<void()> onConfirm)
{
    auto *box = new QMessageBox(question.icon, question.title, question.text,
                                QMessageBox::NoButton, parent);
    box->setObjectName(question.objectName);
    box->setAccessibleName(question.title);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    QPushButton *yes = box->addButton(question.confirm, QMessageBox::AcceptRole);
    if (!question.confirmStyle.isEmpty())
        yes->setStyleSheet(question.confirmStyle);
    // finished also fires on "Cancelar", so the clicked button decides. With the box as context,
    // the connection and the callback it holds go when the box does.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, yes, onConfirm = std::move(onConfirm)] {
                         if (box->clickedButton() == yes && onConfirm)
                             onConfirm();
                     });
    return box;
}
