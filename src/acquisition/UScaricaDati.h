#pragma once

#include "DownloadContext.h"

// The history download: for every portfolio row not refreshed today, the half-years from the
// current year back to the year of its last download (or 1950), stored with MergeHistory.
// Shows its progress window only while the main window is visible. Database errors are raised
// as StoreError. A failed request ends a stock's years or not, by the answer before it; one
// that left a gap, an answer that is no history table (which also ends the years) and a line
// read in part leave UltimoStorico as it was, so the stock is tried again next time.
void AScaricaDatiExecute(const DownloadContext &ctx, bool forceHistoryRefresh = false);
