#pragma once

#include "DownloadContext.h"

// The current-quote download: one request per portfolio row, every time, stored with
// MergeQuotes (variations and alerts); then the stock tree is rebuilt and the alert mail goes
// out. Shows its progress window only while the main window is visible. Database errors are
// raised as StoreError, before the tree and the mail. The user may stop it from its progress
// window: the quote in flight is abandoned, the tree is rebuilt, no mail goes out and the report
// says once that the download was cancelled; false then.
bool AScaricaRealExecute(const DownloadContext &ctx);
