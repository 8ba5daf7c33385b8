#pragma once
// Splitting row work over the cores. The whole image library shares one pool of worker
// threads, started on first use and kept for the life of the process, so that an operation
// on a large image pays for waking threads, not for creating them.
#include <cstddef>
#include <functional>

namespace imaging {

// Threads an operation may use, the calling thread included: the machine's cores (at most
// 8) unless SetWorkerThreads chose otherwise.
int WorkerThreads();
// 0 goes back to the machine's cores (at most 8); 1 keeps all work on the calling thread.
// Meant for start-up and for measuring, not for changing while operations run.
void SetWorkerThreads(int count);

// Runs body(first, last) over the row range [0, rows) split into bands on several threads
// when the work is large enough to pay for them. Only for work whose result does not
// depend on the order in which rows are done. A call made while the pool is busy with
// another (from a band, or from another thread) runs its bands on the calling thread.
void ParallelBands(int rows, std::size_t workPerRow, const std::function<void(int, int)>& body);

// Runs body(row) for every row in order-independent bands and reports the rows to
// `report(row)` in ascending order, band by band, from the calling thread; a false answer
// from report stops the loop and makes the call return false.
bool ForRowsReporting(int rows, std::size_t workPerRow, const std::function<void(int)>& body,
                      const std::function<bool(int)>& report);

}  // namespace imaging
