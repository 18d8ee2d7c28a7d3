#pragma once

#include "DownloadContext.h"

// The current-quote download: one request per portfolio row, every time, stored with
// MergeQuotes (variations and alerts); then the stock tree is rebuilt and the alert mail goes
// out. Shows its progress window only while the main window is visible. Database errors are
// raised as StoreError, before the tree and the mail.
void AScaricaRealExecute(const DownloadContext &ctx);
