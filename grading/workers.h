// Jobs shared out among workers: as many at once as the host has
// processors, each in a copy of this process where the host makes them, so
// that a job that crashes its process costs only its own result.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "grading/spool.h"
#include "platform/platform.h"

namespace dodar {

/// Does `work(0, sink)` to `work(count - 1, sink)` and gives back, in
/// order, what each wrote through its sink; nothing for a job that crashed
/// its worker or returned false. Each job runs in a worker of its own
/// where the host starts them (`Platform::startWorker`), as many at once as
/// `Platform::processorCount` says, and what it writes on the standard
/// streams there is lost; elsewhere, and where no worker can be started,
/// the jobs run one after the other in this process.
/// While the jobs run, `whileWaiting` (when given) is called now and then
/// from this process: about four times a second while workers run, and
/// after each job done here.
std::vector<std::unique_ptr<Spool>> inWorkers(
    Platform& platform, size_t count, const std::function<bool(size_t, const ByteSink&)>& work,
    const std::function<void()>& whileWaiting = {});

}  // namespace dodar
