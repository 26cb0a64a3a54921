#pragma once
// Work cut into pieces, done on several threads and handed on in order.
#include <cstddef>
#include <functional>

namespace qm {

// Runs work(k) for the pieces k = 0 .. count - 1 on up to eight threads and
// done(k) on the calling thread in the order of k, once pieces 0 .. k are
// finished; at most twice as many pieces as threads are past the last one
// done. The failure of the first piece that failed is thrown after every
// thread has stopped.
void RunPieces(size_t count, const std::function<void(size_t)>& work, const std::function<void(size_t)>& done);
// Makes the threads pieces run on now rather than at the first pieces.
void PrepareThreads();

}  // namespace qm
