#pragma once

#include "DownloadContext.h"

// The history download: for every portfolio row not refreshed today, the half-years from the
// current year back to the year of its last download (or 1950) and until a year with no day in
// either half, stored with MergeHistory. Shows its progress window only while the main window is
// visible. Database errors are raised as StoreError. A failed request or an answer that is no
// history table (which also ends the years) leaves a gap, unless its period lies wholly before
// the first stored day; a gap or a line read in part leaves UltimoStorico as it was, so the stock
// is tried again next time. The user may stop it from its progress window: the request in flight
// is abandoned, the half-years fetched whole are kept, the stock under way keeps its
// UltimoStorico and the report says once that the download was cancelled; false then.
bool AScaricaDatiExecute(const DownloadContext &ctx, bool forceHistoryRefresh = false);
