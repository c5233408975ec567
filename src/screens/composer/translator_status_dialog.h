#pragma once

#include "state/composer/translator_status.h"

#include <QDialog>

// "AutoTraductor" (/tradstatus): the target language, the cache, the channels with automatic
// translation (the open one marked) and the translator's commands; "Cerrar" closes it.
class TranslatorStatusDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TranslatorStatusDialog(const TranslatorStatus &status, QWidget *parent = nullptr);
    // The lines as shown, top to bottom (gaps left out).
    QStringList shownLines() const;
};
