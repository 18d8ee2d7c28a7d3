#pragma once

#include "PickerTree.h"

class TProgetto;

// Whether the picker may remove followed rows whose alert levels were set by hand.
enum class OwnThresholds { Drop, Keep };

// Makes Portafoglio follow the picked stocks, in one transaction: a row that is not picked goes,
// unless it is held (a held row stays with its country, chosen or not, until it is sold) or it
// carries thresholds of its own and those are to be kept; a picked stock without a row gets one,
// not held, with the default thresholds of the settings row; the rows that stay are not
// touched. Throws StoreError, leaving the portfolio as it was.
void ApplyPickerSelection(TProgetto &progetto, const QList<TSelez> &selection,
    OwnThresholds own = OwnThresholds::Drop);

// Whether ApplyPickerSelection would remove a row whose loss, gain or trailing-stop threshold
// differs from the settings' defaults, or whose price levels are set: the user is asked first.
bool DropsOwnThresholds(const TProgetto &progetto, const QList<TSelez> &selection);
