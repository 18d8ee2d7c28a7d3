#pragma once

#include "DMArchivio.h"
#include "DownloadContext.h"

#include <QStringList>

// The index membership download: for every index of every country, the service's member list
// brought into the country's stock table; stocks without an index end under the country's
// catch-all index. Nothing is deleted. The download timer is suspended for the run; any error
// ends the run silently; the stock tree is rebuilt at the end. The user may stop it from its
// progress window: the member list in flight is abandoned and the indices brought in line so
// far stay.
void AScaricaPadriExecute(TArchivio &archivio, IMainWindow &mainWindow,
    const ProgressFactory &newProgress, const QString &quotesBaseUrl);

// The symbols of a member-list response: the index's own first, then the first field of every
// line without its double quotes.
QStringList IndexMembers(const QString &indexSymbol, const QStringList &responseLines);

// Brings the bound country's stock table in line with one index's members (one transaction):
// departed stocks lose the index, new members get a row named as an existing row of the same
// symbol or after the symbol. Symbols compare in capitals; blank ones are never added.
void ReconcileIndex(TArchivio &archivio, const IndexRow &index, const QStringList &members);

// The bound country's catch-all index (named after the country, in any case; made in capitals
// when missing) takes every stock without an index. One transaction; returns its id.
int AssignCatchAllIndex(TArchivio &archivio);
