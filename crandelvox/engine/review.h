// Between search runs: deleting long, little-used learned cubes, compacting
// the cube store, rebuilding the guard lists, and taking the codes fixed at
// level 0 out of the formula.
#pragma once

#include "store.h"

// The review after a run that fixed codes at level 0: they leave every
// cube and two-literal list for good (one-code cubes stay), dead cubes go,
// little-used learned cubes are deleted, the store is compacted and
// re-guarded. A cube left full sets result = RESULT_TAUTOLOGY. Clears review_request.
void base_reviewBO85_opt1(CHpGNO83 *ch);
// The review without new level-0 codes: cubes below first_review_cub keep
// their place; later ones are deleted or compacted as above. Adjusts the
// deletion thresholds saved_rang_old and saved_rang_all.
void base_reviewBO83_opt2(CHpGNO83 *ch);
// Drops from every two-literal list the codes that are no longer free,
// and empties the lists of codes that are not free.
void reduce_two_inO85(CHpGNO83 *ch);
