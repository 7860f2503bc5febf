// Linked into every test program: every record the edit history skips because
// the program's stamp is as it was writes the program anyway and stops the
// test at the first difference, so a change no operation brackets and the
// stamp misses fails whichever test makes it.
#include "history/edithistory.h"

namespace {

const bool historyChecked = (EditHistory::checkUnwrittenRecords = true);

} // namespace
