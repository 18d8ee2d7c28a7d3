#pragma once

#include "DownloadContext.h"

// The history download: for every portfolio row not refreshed today, the half-years from the
// current year back to the year of its last download (or 1950), stored with MergeHistory.
// Shows its progress window only while the main window is visible. Database errors are raised
// as StoreError; failed requests only end a stock's years.
void AScaricaDatiExecute(const DownloadContext &ctx, bool forceHistoryRefresh = false);
