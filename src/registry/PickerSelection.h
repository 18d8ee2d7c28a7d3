#pragma once

#include "PickerTree.h"

class TProgetto;

// Makes Portafoglio follow exactly the picked stocks, in one transaction: every row not in the
// selection goes, held or not (its operations stay); a picked stock without a row gets one,
// not held, with the default thresholds of the settings row; the rows that stay are not
// touched. Throws StoreError, leaving the portfolio as it was.
void ApplyPickerSelection(TProgetto &progetto, const QList<TSelez> &selection);
