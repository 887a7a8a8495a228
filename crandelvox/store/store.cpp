// The stop flag and the routines on the search context that the front end
// and the engine both use.
#include "store.h"

#include <algorithm>

volatile std::sig_atomic_t stop_signal;

void set_accumO83(CHpGNO83 *ch) {
    ch->codes.keyac = 1;
    std::fill(ch->codes.ac, ch->codes.ac + ch->nb_lit, 0);
}

int my_log_gluO85(const CHpGNO83 *ch, int level) {
    return level < kLevelTableLast ? ch->choice.my_log_glu[level] : kLevelTableLast;
}
