#include "StmpOperazioni.h"

#include "Dialogs.h"
#include "FileDialogs.h"
#include "OperationsReportPainter.h"
#include "ULinguaggi.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>

TSOperazioni::TSOperazioni(OperationsReport report, QWidget *parent)
    : QPrintPreviewDialog(parent)
    , m_report(std::move(report))
{
    setObjectName(QStringLiteral("TSOperazioni"));
    setWindowTitle(StrPlain(28));
    printer()->setPageLayout(ReportPageLayout());
    connect(this, &QPrintPreviewDialog::paintRequested, this,
        [this](QPrinter *printer) { PaintOperationsReport(*printer, m_report); });

    m_savePdf = new QAction(Str(256), this);
    m_savePdf->setObjectName(QStringLiteral("ASalvaPdf"));
    m_savePdf->setToolTip(Str(256));
    m_savePdf->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(m_savePdf, &QAction::triggered, this, &TSOperazioni::ASalvaPdfExecute);
    if (auto *bar = findChild<QToolBar *>()) {
        bar->addSeparator();
        bar->addAction(m_savePdf);
        if (QWidget *button = bar->widgetForAction(m_savePdf))
            button->setAccessibleName(Str(256));
    }
    nameQtControls();
    setWindowState(Qt::WindowMaximized);
}

void TSOperazioni::nameQtControls()
{
    // the preview's own edits and page view carry no name; Qt's own texts name them, in the
    // program's language
    const QString currentPage = QCoreApplication::translate("QPrintSettingsOutput", "Current Page");
    const QString preview = QCoreApplication::translate("QPrintPreviewDialog", "Print Preview");
    const QString zoom = QCoreApplication::translate("QShortcut", "Zoom");
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setAccessibleName(
            qobject_cast<QComboBox *>(edit->parentWidget()) ? zoom : currentPage);
    // the button that lists what a narrow window's tool bar cannot show
    if (auto *more = findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QCoreApplication::translate("QShortcut", "Menu"));
    if (auto *view = findChild<QGraphicsView *>()) {
        view->setAccessibleName(preview);
        view->viewport()->setAccessibleName(preview);
    }
}

void TSOperazioni::ASalvaPdfExecute()
{
    QFileDialog dialog(this, Str(256));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    PrepareSaveDialog(dialog);
    const QString file = RunSaveDialog(dialog);
    if (file.isEmpty())
        return;
    // nothing is written into the kernel's folders, whatever was typed
    if (IsSystemPath(file) || !saveAsPdf(file))
        ShowMessage(this, QMessageBox::Warning, WriteFailureText(file));
}

bool TSOperazioni::saveAsPdf(const QString &fileName) const
{
    QPdfWriter writer(fileName);
    writer.setPageLayout(ReportPageLayout());
    writer.setCreator(QStringLiteral("Tavrel"));
    writer.setTitle(Str(146));
    return PaintOperationsReport(writer, m_report);
}
