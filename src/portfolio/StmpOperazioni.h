#pragma once

#include "OperationsReport.h"

#include <QPrintPreviewDialog>

class QAction;

// The preview of the operations report, from which the user prints it or saves it as a PDF
// file; both get the pages the preview shows.
class TSOperazioni : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    explicit TSOperazioni(OperationsReport report, QWidget *parent = nullptr);

    // asks for a file name and writes the report there
    void ASalvaPdfExecute();
    // false when the file cannot be written
    bool saveAsPdf(const QString &fileName) const;

    QAction *ASalvaPdf() const { return m_savePdf; }
    const OperationsReport &report() const { return m_report; }

private:
    void nameQtControls();

    OperationsReport m_report;
    QAction *m_savePdf = nullptr;
};
