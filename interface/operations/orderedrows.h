#pragma once
// The rows of a run worked on by a bounded pool of threads and finished one by one, in row
// order, on the calling thread.
#include <functional>

// Number of threads a run uses when none is asked for: the processors this process may run on.
int DefaultThreadCount();

// prepare(row, slot) runs on one of `threads` threads (slot in [0, threads), one row per slot
// at a time; slot 0 is the calling thread, which prepares rows between finishing them);
// finish(row) runs on the calling thread in row order once the row is prepared, and returns
// false to end the run. No row starts once
// stopped() is true or a finish returned false, and rows are not prepared more than a few
// ahead of the last finished one; rows already started are waited for, and once stopped()
// is true no finish is called. Returns the number of rows finished.
int RunRowsInOrder(int rows, int threads, const std::function<void(int row, int slot)>& prepare,
                   const std::function<bool(int row)>& finish, const std::function<bool()>& stopped);
