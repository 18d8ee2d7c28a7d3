#pragma once

#include "OperationsReport.h"

#include <QPageLayout>

class QPagedPaintDevice;

// A4 portrait with 10 mm margins on every side.
QPageLayout ReportPageLayout();

// Paints the whole report onto a printer or a PDF writer already set to ReportPageLayout(): the
// title band on the first page, then one band per operation, never split across pages. False
// when the device cannot be painted on (a PDF file that cannot be written).
bool PaintOperationsReport(QPagedPaintDevice &device, const OperationsReport &report);
