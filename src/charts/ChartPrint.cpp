/*
 * Shows a maximised print preview; whenever it asks for pages, the chart is painted onto the
 * printer, scaled to fit the page.
 */
#include "ChartPrint.h"

#include "Dialogs.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <qcustomplot.h>

#include <algorithm>

void PrintChartPreview(QCustomPlot &chart, QWidget *parent)
{
    QPrintPreviewDialog preview(parent);
    QObject::connect(
        &preview, &QPrintPreviewDialog::paintRequested, &chart, [&chart](QPrinter *printer) {
            QCPPainter painter(printer);
            const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
            // The smaller ratio keeps the chart's shape: a 1000 by 500 chart on a 2000 by 2000
            // page scales by 2.
            const double scale = std::min(
                page.width() / double(chart.width()), page.height() / double(chart.height()));
            painter.scale(scale, scale);
            chart.toPainter(&painter, chart.width(), chart.height());
        });
    preview.setWindowState(Qt::WindowMaximized);
    RunModal(preview);
}
